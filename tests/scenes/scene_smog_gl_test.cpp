// The smog stacks of the particle and town scenes drawn by the scenes themselves (RenderScene with
// their programs, nothing else loaded) into a target shaped like the renderer's eye target: four
// samples, three colour outputs, multisampling on. The slices write depth, so what is drawn after
// them stays behind the haze, and they reach every colour output their programs write. The forest
// clears every output to its grey, and its post pass treats that grey as background.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Data_Interface.h"
#include "render/DrawHelpers.h"
#include "render/TFrameBuffer.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::GLTest;

constexpr int kSize = 64;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The mean colour of the central 16 x 16 pixels of RGBA bytes of a kSize-square texture.
Rgb CentreMean(const std::vector<std::uint8_t>& texels) {
  Rgb sum;
  int n = 0;
  for (int y = 24; y < 40; ++y)
    for (int x = 24; x < 40; ++x, ++n) {
      const std::uint8_t* p = &texels[4 * (y * kSize + x)];
      sum.r += p[0];
      sum.g += p[1];
      sum.b += p[2];
    }
  return {sum.r / n, sum.g / n, sum.b / n};
}

class SceneSmogGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_EQ(target.Create(kSize, kSize, 4), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    target.BindDrawBuffers(3);
    glViewport(0, 0, kSize, kSize);
    glEnable(GL_MULTISAMPLE);
    engine.Width = kSize;
    engine.Height = kSize;
  }
  void TearDown() override {
    target.Unbind();
    target.Delete();
    glUseProgram(0);
    GLTest::TearDown();
  }

  // The scene's programs, their build logs kept off the test's output.
  template <typename Scene>
  void Load(Scene& scene) {
    oxu::test::StdoutCapture quiet;
    scene.LoadShaders();
    quiet.Stop();
  }

  void Resolve() { target.Resolve(3, true); }
  std::vector<std::uint8_t> Output(int k) { return oxu::test::ReadTextureRGBA(target.ColorTextures[k]); }
  float CentreDepth() { return oxu::test::ReadTextureDepth(target.DepthTexture)[(kSize / 2) * kSize + kSize / 2]; }
  // The window depth of a point straight ahead of the engine's camera at this distance.
  float DepthAhead(float distance) const {
    const float* p = engine.Projection;
    const float ndc = (p[10] * -distance + p[14]) / distance;
    return 0.5f * ndc + 0.5f;
  }

  TFrameBuffer target;
  Data_Interface engine;
};

GLuint WhiteTexture() {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  return oxu::test::RGBATexture(1, 1, white, GL_NEAREST);
}

// The skull's additive slices fill its opening view; the opaque sky cube drawn after them lies
// farther off and so stays behind the haze, which fills the frame in red.
TEST_F(SceneSmogGL, TheSkullsHazeStaysInFrontOfTheSkyDrawnAfterIt) {
  Part_ParticleShadowSkull scene;
  Load(scene);
  scene.currentEngine = &engine;
  scene.skyTexture.Id = WhiteTexture();
  const Part_ParticleShadowSkull::Camera camera = Part_ParticleShadowSkull::CameraAt(0.0f);
  engine.SetCamera(camera.eye, camera.target, camera.up, camera.fovDegrees);
  scene.RenderScene(&engine, false);
  Resolve();
  const std::vector<std::uint8_t> colour = Output(0);
  int red = 0;
  for (size_t i = 0; i < colour.size(); i += 4) red += colour[i] > colour[i + 2] + 10;
  EXPECT_EQ(red, kSize * kSize) << "centre " << CentreMean(colour).r << ", " << CentreMean(colour).g << ", "
                                << CentreMean(colour).b;
  // Under the haze the depth is the nearest slice's (5.3, 3.16 units ahead), not the sky's.
  EXPECT_NEAR(CentreDepth(), DepthAhead(8.458f - 5.3f), 2e-4f);
  glDeleteTextures(1, &scene.skyTexture.Id);
  EXPECT_NO_GL_ERROR();
}

// The rainbow's forty and the boat's slices across x, seen edge-on down the x axis: the depth left
// at the centre is the nearest slice's, where the sky cube behind would leave its own.
TEST_F(SceneSmogGL, TheRainbowsAndTheBoatsSlicesWriteTheirDepth) {
  struct Case {
    const char* scene;
    float nearestSlice;  // x of the slice nearest to an eye on the +x axis at t = 10
  } cases[] = {{"rainbow", 0.35f * 39.0f - 7.0f}, {"boat", 0.1f * 39.0f - 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const float height = c.scene[0] == 'r' ? 5.0f : 1.0f;
    engine.SetCamera(TVector(30, height, 0), TVector(0, height, 0), TVector(0, 1, 0), 45.0f);
    if (c.scene[0] == 'r') {
      Part_ParticleShadowRainbow scene;
      Load(scene);
      scene.currentEngine = &engine;
      scene.time = 10.0f;
      scene.RenderScene(&engine, false);
    } else {
      Part_ParticleShadowBoat scene;
      Load(scene);
      scene.currentEngine = &engine;
      scene.time = 10.0f;
      scene.RenderScene(&engine, false);
    }
    Resolve();
    EXPECT_NEAR(CentreDepth(), DepthAhead(30.0f - c.nearestSlice), 2e-4f);
    target.BindDrawBuffers(3);
  }
  EXPECT_NO_GL_ERROR();
}

// The town's slices over the ground in its orbit (30 s, before the particles are drawn): the haze
// reaches the colour and the glow outputs of the eye target.
TEST_F(SceneSmogGL, TheTownsHazeReachesEveryDrawBuffer) {
  Part_LidarAO scene;
  Load(scene);
  scene.time = 30.0f;
  scene.RenderScene(&engine, false);
  Resolve();
  const Rgb colour = CentreMean(Output(0));
  const Rgb glow = CentreMean(Output(1));
  EXPECT_GT(colour.r, colour.g + 10) << colour.r << ", " << colour.g;
  EXPECT_GT(glow.r, glow.g + 4) << glow.r << ", " << glow.g;
  EXPECT_NO_GL_ERROR();
}

// The town cloud's program gets no window width: one point at the camera's target, 0.02 units off,
// is a disc of the program's largest size (6 pixels) even in a window 64 pixels wide.
TEST_F(SceneSmogGL, TheTownsPointsKeepTheirSizeInASmallWindow) {
  Part_LidarAO scene;
  Load(scene);
  scene.time = 10.0f;
  const Part_LidarAO::CameraPose pose = Part_LidarAO::CameraAt(scene.time, 0.0f);
  scene.townCloud.count = 1;
  scene.townCloud.points.reset(new float[4]{pose.target.x, pose.target.y, pose.target.z, 1.0f});
  scene.townCloud.Upload();
  scene.RenderScene(&engine, false);
  Resolve();
  const std::vector<std::uint8_t> colour = Output(0);
  int lit = 0;
  for (size_t i = 0; i < colour.size(); i += 4) lit += colour[i] > 10;
  EXPECT_GE(lit, 20);
  EXPECT_LE(lit, 40);
  EXPECT_NO_GL_ERROR();
}

// Nothing loaded but the programs: the forest's frame is its grey clear under the haze in every
// output, and its post pass grades that background as it grades a background with no glow and no
// distance.
TEST_F(SceneSmogGL, TheForestClearsEveryOutputToItsGreyAndItsPostPassTakesItAsBackground) {
  Part_ParticleShadowForest scene;
  Load(scene);
  scene.currentEngine = &engine;
  scene.time = 5.0f;
  engine.SetCamera(TVector(0, 1, 20), TVector(0, 1, 0), TVector(0, 1, 0), 45.0f);
  scene.RenderScene(&engine, false);
  Resolve();
  for (int k = 1; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Rgb grey = CentreMean(Output(k));
    EXPECT_NEAR(grey.r, 204, 1);
    EXPECT_NEAR(grey.g, 204, 1);
    EXPECT_NEAR(grey.b, 204, 1);
  }

  TFrameBuffer picture;
  ASSERT_EQ(picture.Create(kSize, kSize, 0), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  auto post = [&] {
    picture.BindDrawBuffers(1);
    glViewport(0, 0, kSize, kSize);
    scene.postProgram.Bind();
    scene.postProgram.SetTexture(GL_TEXTURE_2D, 0, "Texture1", target.ColorTextures[0]);
    scene.postProgram.SetTexture(GL_TEXTURE_2D, 1, "Texture2", target.ColorTextures[1]);
    scene.postProgram.SetTexture(GL_TEXTURE_2D, 2, "Texture3", target.ColorTextures[2]);
    scene.postProgram.SetTexture(GL_TEXTURE_2D, 3, "TextureDepth", target.DepthTexture);
    scene.postProgram.SetFloat("ttime", 5.0f);
    scene.postProgram.SetFloat("PosY", 0.0f);
    DrawFullscreenQuad();
    picture.Resolve(1, false);
    return oxu::test::ReadTextureRGBA(picture.ColorTextures[0]);
  };
  const std::vector<std::uint8_t> graded = post();
  // The same frame with the glow and distance outputs empty.
  const std::uint8_t none[4] = {0, 0, 0, 0};
  glClearTexImage(target.ColorTextures[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, none);
  glClearTexImage(target.ColorTextures[2], 0, GL_RGBA, GL_UNSIGNED_BYTE, none);
  const std::vector<std::uint8_t> bare = post();
  int differ = 0;
  for (size_t i = 0; i < graded.size(); i += 4)
    for (int c = 0; c < 3; ++c) differ += std::abs(graded[i + c] - bare[i + c]) > 2;
  EXPECT_EQ(differ, 0) << "centre " << CentreMean(graded).r << " against " << CentreMean(bare).r;
  picture.Unbind();
  picture.Delete();
  EXPECT_NO_GL_ERROR();
}

}  // namespace
