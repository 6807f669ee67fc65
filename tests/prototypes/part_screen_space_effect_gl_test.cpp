// The statue scene with the screen-space pass: its camera, light and model rules as tables; its
// programs build from the shader folders; it plays in process through the render loop; Space
// rebuilds only the screen-space program and restarts the clock; and the screen-space program keeps
// the post picture wherever the eye target holds geometry.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "prototypes/Part_ScreenSpaceEffect.h"
#include "render/DrawHelpers.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

void ExpectNear(const TVector& got, const TVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST(ScreenSpaceEffectRules, TheCameraCirclesThePointersHeight) {
  struct Case {
    const char* what;
    float x, y, wheel;
    TVector eye, target;
  } cases[] = {
      {"at rest", 0, 0, 0, TVector(0, 0.5f, 3), TVector(0, 0, 0)},
      {"a quarter turn", 1.5707963f, 0, 0, TVector(3, 0.5f, 0), TVector(0, 0, 0)},
      {"raised by the pointer's y, not scaled with the wheel", 0, 2, 10, TVector(0, 3, 6), TVector(0, 2, 0)},
      {"wheel -20 mirrors the circle", 0, 0, -20, TVector(0, -0.5f, -3), TVector(0, 0, 0)},
      {"wheel -10 keeps the eye a hundredth of the circle off its target", 0, -1, -10, TVector(0, -0.995f, 0.03f),
       TVector(0, -1, 0)},
  };
  for (const Case& c : cases) {
    const Part_ScreenSpaceEffect::Camera got = Part_ScreenSpaceEffect::CameraFor(c.x, c.y, c.wheel);
    ExpectNear(got.eye, c.eye, c.what);
    ExpectNear(got.target, c.target, c.what);
  }
}

TEST(ScreenSpaceEffectRules, TheViewKeepsADirectionAtEveryWheel) {
  for (float wheel : {-10.0f, -10.0004f, -9.9996f, 0.0f, 25.0f}) {
    const Part_ScreenSpaceEffect::Camera c = Part_ScreenSpaceEffect::CameraFor(0.3f, 0.2f, wheel);
    float view[16];
    Data_Interface::LookAtMatrix(c.eye, c.target, TVector(0, 1, 0), view);
    float forward = 0;
    for (int i = 0; i < 3; ++i) forward += view[4 * i + 2] * view[4 * i + 2];
    EXPECT_NEAR(forward, 1.0f, 1e-4f) << wheel;  // the view direction is a unit vector, not zero
    for (float v : view) EXPECT_TRUE(std::isfinite(v)) << wheel;
  }
}

TEST(ScreenSpaceEffectRules, TheLightCirclesHighAboveAndTheStatueShrinksThenLowers) {
  const LightCircle light = Part_ScreenSpaceEffect::Light();
  struct LightCase {
    float t;
    TVector eye;
  } lights[] = {{0, TVector(0, 9.5f, 1.5f)}, {7.853982f, TVector(1.5f, 9.5f, 0)}, {15.707963f, TVector(0, 9.5f, -1.5f)}};
  for (const LightCase& c : lights) ExpectNear(light.EyeAt(c.t), c.eye, "light");
  EXPECT_FLOAT_EQ(light.up.x, 1.0f);

  // Lowered by one unit of the file before the thousandth is taken: the file's (0, 1, 0) lands on
  // the origin, not 0.999 below it.
  const TMat4 model = Part_ScreenSpaceEffect::Model();
  struct PointCase {
    TVec3 file, world;
  } points[] = {{TVec3(0, 1, 0), TVec3(0, 0, 0)}, {TVec3(1000, 1001, -2000), TVec3(1, 1, -2)}, {TVec3(0, 0, 0), TVec3(0, -0.001f, 0)}};
  for (const PointCase& c : points) {
    const TVec3 got = model * c.file;
    EXPECT_NEAR(got.x, c.world.x, 1e-6);
    EXPECT_NEAR(got.y, c.world.y, 1e-6);
    EXPECT_NEAR(got.z, c.world.z, 1e-6);
  }
}

// The screen-space pass sees from the camera's eye towards its target. On the desktop both are the
// camera step's, left in the head record. On the headset the head record is the viewer's head in the
// tracking space, 1.6 m over the floor, while the eye sees the scene through the scene's placement:
// the pass is given the eye's point in the scene, where the desktop camera stands, and the desktop's
// target, so the pool lies 0.5 below the eye and its rings spread ahead, as on the desktop.
TEST(ScreenSpaceEffectRules, ThePassSeesFromTheEyesPlaceInTheScene) {
  DeviceRecord head;
  const float position[3] = {0.2f, 1.6f, -0.1f}, forward[3] = {0.0f, 0.0f, -1.0f};
  std::copy(position, position + 3, head.position);
  std::copy(forward, forward + 3, head.forward);
  Data_Interface desktop;
  const Part_ScreenSpaceEffect::Camera onDesktop = Part_ScreenSpaceEffect::ScreenSpaceViewPoints(desktop, head);
  ExpectNear(onDesktop.eye, TVector(0.2f, 1.6f, -0.1f), "desktop eye: the head record");
  ExpectNear(onDesktop.target, TVector(0, 0, -1), "desktop target: the head record");

  const Part_ScreenSpaceEffect scene;
  const oxu::HeadsetView view = scene.HeadsetPlacement();
  VREngine2 renderer;
  renderer.hmdPose.Identity();
  renderer.hmdPose.Translate(0, -oxu::kStandingEyeHeight, 0);  // the head standing on the floor's origin
  const Matrix4 eyeView =
      renderer.EyeViewAt(0, Vector3(view.eyeOffset.x, view.eyeOffset.y, view.eyeOffset.z), view.turnDegrees,
                         view.scale, view.pitchDegrees);
  Data_Interface headset;
  headset.VRMode = true;
  std::copy(eyeView.m, eyeView.m + 16, headset.View);
  const Part_ScreenSpaceEffect::Camera desk = Part_ScreenSpaceEffect::CameraFor(0, 0, 0);
  const Part_ScreenSpaceEffect::Camera onHeadset = Part_ScreenSpaceEffect::ScreenSpaceViewPoints(headset, head);
  ExpectNear(onHeadset.eye, desk.eye, "headset eye: where the desktop camera stands in the scene");
  ExpectNear(onHeadset.target, desk.target, "headset target: the desktop camera's");
}

class ScreenSpaceEffectScene : public oxu::test::OnStage<::testing::Test> {};

TEST_F(ScreenSpaceEffectScene, ItsProgramsBuild) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ScreenSpaceEffect scene;
  const std::string loaded = stage.Load(&scene);
  EXPECT_FALSE(scene.finished) << loaded;
  for (const TShader* program : {&scene.material, &scene.post, &scene.screenSpace}) {
    EXPECT_EQ(oxu::test::CompileStatus(program->VertexShader), GL_TRUE) << loaded;
    EXPECT_EQ(oxu::test::CompileStatus(program->FragmentShader), GL_TRUE) << loaded;
    EXPECT_EQ(oxu::test::LinkStatus(program->Program), GL_TRUE) << loaded;
  }
  EXPECT_NE(loaded.find("screenspaceeffect/f_Material1.cpp"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("geometryshadowobjb/f_ScreenSpaceEffect.cpp"), std::string::npos) << loaded;
  EXPECT_NE(scene.sample.Id, 0u) << loaded;
}

TEST_F(ScreenSpaceEffectScene, DrawsARealPictureThatFollowsItsClockAndSpaceRebuildsOnlyTheEffect) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ScreenSpaceEffect scene;
  stage.Load(&scene);
  oxu::test::TakeGLErrors();
  stage.Frame();
  const cv::Mat first = stage.Picture();
  for (int i = 0; i < 4; ++i) stage.Frame();
  const cv::Mat later = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FALSE(scene.finished);
  ASSERT_TRUE(oxu::test::HasContent(first));
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.0);
  EXPECT_FLOAT_EQ(engine.Aux[0], scene.time);

  const GLuint material = scene.material.Program, post = scene.post.Program, effect = scene.screenSpace.Program;
  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(scene.time, 0.0f);
  EXPECT_NE(scene.screenSpace.Program, effect);
  EXPECT_FALSE(glIsProgram(effect)) << "the earlier screen-space program is deleted";
  EXPECT_EQ(scene.material.Program, material);
  EXPECT_EQ(scene.post.Program, post);
  EXPECT_EQ(output.find("f_Material1.cpp"), std::string::npos) << output;

  // The menu button rebuilds the material from the shaders folder itself, every frame it is held.
  engine.MenuPressed = 1;
  const std::string held = stage.Frame();
  engine.MenuPressed = 0;
  EXPECT_NE(held.find("../shaders/f_Material1.cpp"), std::string::npos) << held;
  EXPECT_NE(scene.material.Program, material);
  EXPECT_FALSE(glIsProgram(material)) << "the earlier material program is deleted";
}

// The screen-space program over a target already holding the post picture (red): the columns whose
// depth holds geometry keep it, the others show the pool or the sky.
TEST_F(ScreenSpaceEffectScene, KeepsThePostPictureWhereTheEyeTargetHoldsGeometry) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ScreenSpaceEffect scene;
  stage.Load(&scene);
  stage.Frame();
  constexpr int kW = 8, kH = 4;
  std::vector<float> depth(4 * kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) depth[4 * (y * kW + x) + c] = x < kW / 2 ? 0.5f : 1.0f;
  const GLuint depthTexture = oxu::test::FloatTexture(kW, kH, depth);
  GLuint colour = 0, framebuffer = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, kW, kH);
  glDisable(GL_DEPTH_TEST);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  TShader& effect = scene.screenSpace;
  effect.Bind();
  const DeviceRecord& head = engine.Renderer->head;
  effect.SetVec3("PosV", head.position[0], head.position[1], head.position[2]);
  effect.SetVec3("DirV", head.forward[0], head.forward[1], head.forward[2]);
  effect.SetFloat("time", 1.0f);
  effect.SetMat4("MVP", scene.viewProjection);
  effect.SetTexture(GL_TEXTURE_2D, 0, "Texture1", scene.sample.Id);
  effect.SetTexture(GL_TEXTURE_2D, 8, "Texture1Depth", depthTexture);
  effect.SetTexture(GL_TEXTURE_2D, 6, "Sample", scene.sample.Id);
  DrawFullscreenQuad();
  const std::vector<std::uint8_t> pixels = oxu::test::ReadPixelsRGBA(0, 0, kW, kH);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &colour);
  glDeleteTextures(1, &depthTexture);
  glEnable(GL_DEPTH_TEST);
  glUseProgram(0);
  EXPECT_EQ(oxu::test::GLErrorText(), "");

  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = &pixels[4 * (y * kW + x)];
      const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0;
      if (x < kW / 2) {
        EXPECT_TRUE(red) << x << "," << y;
      } else {
        EXPECT_FALSE(red) << x << "," << y;
      }
    }
}

}  // namespace
