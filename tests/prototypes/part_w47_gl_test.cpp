// The night pier scenes: the boat's rocking, the play area and its lift of the eye, the music timer's
// states, the mean frame rate with zero steps among the frames, and both scenes played in process
// through the render loop over the generated pier, boat and textures.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "prototypes/Part_Boxes.h"
#include "prototypes/Part_W47.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

TEST(W47Rules, PlayAreaAndBoat) {
  const struct {
    float x, z;
    bool outside;
  } cases[] = {{0, 0, false}, {1.25f, 0, false}, {1.3f, 0, true}, {-0.81f, 0, true},
               {0, -6.4f, false}, {0, -6.5f, true}, {0, 4.9f, true}, {-0.8f, 4.8f, false}};
  for (const auto& c : cases) EXPECT_EQ(Part_W47::OutsidePlayArea(c.x, c.z), c.outside) << c.x << ", " << c.z;
  // The main pass's boat sits 0.05 below the mirrored pass's and rocks about its place.
  const TMat4 main = Part_W47::BoatMatrix(3, -1.15f), mirrored = Part_W47::BoatMatrix(3, -1.1f);
  EXPECT_FLOAT_EQ(main.m[3], 4.0f);
  EXPECT_NEAR(mirrored.m[7] - main.m[7], 0.05f, 1e-6f);
  EXPECT_NE(Part_W47::BoatMatrix(0, -1.15f).m[6], Part_W47::BoatMatrix(2, -1.15f).m[6]);
}

// The two opening routines of the pier scenes' geometry passes (the boxes scene's and the pier's):
// each clears the bound target to opaque black and sets the lit state; only the pier's sets the
// smoothing hints.
TEST(PierOpenings, ClearTheTargetAndSetTheLitState) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_W47Pier pier;
  const struct {
    const char* name;
    std::function<void()> open;
    GLint hints;
  } cases[] = {{"Part_W47Pier::ClearTarget", [&] { pier.ClearTarget(); }, GL_NICEST},
               {"ClearBoxesTarget", [] { ClearBoxesTarget(); }, GL_FASTEST}};
  VREngine2* renderer = engine.Renderer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->BeginFullTarget();
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    oxu::test::TakeGLErrors();
    c.open();
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(oxu::test::GetInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(oxu::test::GetInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_SMOOTH));
    EXPECT_EQ(oxu::test::GetInteger(GL_LINE_SMOOTH_HINT), c.hints);
    EXPECT_EQ(oxu::test::GetInteger(GL_POLYGON_SMOOTH_HINT), c.hints);
    EXPECT_EQ(oxu::test::GLErrorText(), "");
    glDisable(GL_BLEND);
    renderer->ResolveFullTarget();
    const std::vector<float> pixels =
        oxu::test::ReadTextureRGBAFloat(renderer->targets[VREngine2::kFullSlot].framebuffer.ColorTextures[0]);
    ASSERT_FALSE(pixels.empty());
    for (size_t i = 0; i < pixels.size(); i += 4)
      ASSERT_TRUE(pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0 && pixels[i + 3] == 1) << "pixel " << i / 4;
  }
}

// The scene moves the eye (offset, far plane, head record): the stage gets them back for later tests.
class W47Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PrototypeStage::Get().Ready()) << PrototypeStage::Get().StartOutput();
    farClip_ = engine.Renderer->farClip;
  }
  void TearDown() override {
    if (!engine.Renderer) return;
    engine.EyeOffset[0] = engine.EyeOffset[1] = engine.EyeOffset[2] = 0;
    engine.Renderer->head.position[0] = engine.Renderer->head.position[2] = 0;
    engine.Renderer->farClip = farClip_;
    engine.Renderer->SetUpEyeMatrices();
  }
  float farClip_ = 0;
};

// The billboard program the pier scenes draw their moon with shows the picture in its own colours:
// a red half and a grey crater half of a test picture come out red and grey (a program that reads
// one channel as a smoke puff's density turns both white), and the black around a moon disc lets
// what lies behind it through.
TEST(W47Moon, TheBillboardProgramKeepsThePicturesColours) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  TShader billboard;
  billboard.Load(OXU_SHADERS_DIR "/W47/v_pointsVRSimpletexturedquad.cpp", OXU_SHADERS_DIR "/W47/f_pointsVRSimpletexturedquad.cpp");
  ASSERT_NE(billboard.Program, 0u);
  const int size = 64;
  std::vector<unsigned char> pixels(size * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned char* p = &pixels[(y * size + x) * 3];
      const bool black = y >= size * 3 / 4, red = x < size / 2;
      p[0] = black ? 0 : (red ? 200 : 70);
      p[1] = black ? 0 : (red ? 40 : 70);
      p[2] = black ? 0 : (red ? 40 : 70);
    }
  TTexture picture;
  picture.Update(size, size, pixels.data());

  oxu::test::BeginClearedFullTarget(0, 0, 0.5f);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  billboard.Bind();
  const TMat4 identity;
  billboard.SetMat4("MV", identity.m);
  billboard.SetMat4("MVP", identity.m);
  billboard.SetMat4("Local", identity.m);
  billboard.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", picture.Id);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-1, -1, -0.5f);
  glTexCoord2f(1, 0);
  glVertex3f(1, -1, -0.5f);
  glTexCoord2f(1, 1);
  glVertex3f(1, 1, -0.5f);
  glTexCoord2f(0, 1);
  glVertex3f(-1, 1, -0.5f);
  glEnd();
  glDisable(GL_BLEND);
  const oxu::test::FloatPicture drawn = oxu::test::ResolvedFullTarget();
  picture.Delete();
  ASSERT_EQ(drawn.rgba.size(), static_cast<size_t>(drawn.width) * drawn.height * 4);
  const struct {
    const char* what;
    float u, v, r, g, b;
  } cases[] = {{"red half", 0.25f, 0.3f, 200 / 255.0f, 40 / 255.0f, 40 / 255.0f},
               {"grey crater half", 0.75f, 0.3f, 70 / 255.0f, 70 / 255.0f, 70 / 255.0f},
               {"black around the disc", 0.5f, 0.9f, 0, 0, 0.5f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(drawn.At(c.u, c.v, 0), c.r, 0.03f) << c.what;
    EXPECT_NEAR(drawn.At(c.u, c.v, 1), c.g, 0.03f) << c.what;
    EXPECT_NEAR(drawn.At(c.u, c.v, 2), c.b, 0.03f) << c.what;
  }
}

// The point program the pier scenes draw their drifting points and stars with (the lines scenes'
// point program, by a link), added up (blending one, one) as the scenes add them: every point adds
// its colour, the stars' too, whose alpha is 0.
TEST(W47Points, DriftingPointsAndStarsAddTheirColourWhateverTheirAlpha) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  TShader points;
  points.Load("../shaders/W47/v_Material1.cpp", "../shaders/W47/f_Material2.cpp");
  ASSERT_NE(points.Program, 0u);
  oxu::test::BeginClearedFullTarget(0, 0, 0);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  points.Bind();
  const TMat4 identity;
  points.SetMat4("MV", identity.m);
  points.SetMat4("Local", identity.m);
  // Left half: two drifting points' worth of colour 0.2 (alpha 1); right half: two stars' of 0.3
  // (alpha 0).
  for (int twice = 0; twice < 2; ++twice) {
    for (const auto& [left, value, alpha] : {std::tuple{-1.0f, 0.2f, 1.0f}, std::tuple{0.0f, 0.3f, 0.0f}}) {
      glColor4f(value, value, value, alpha);
      glBegin(GL_QUADS);
      glVertex3f(left, -1, 0.5f);
      glVertex3f(left + 1, -1, 0.5f);
      glVertex3f(left + 1, 1, 0.5f);
      glVertex3f(left, 1, 0.5f);
      glEnd();
    }
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  const oxu::test::FloatPicture drawn = oxu::test::ResolvedFullTarget();
  ASSERT_EQ(drawn.rgba.size(), static_cast<size_t>(drawn.width) * drawn.height * 4);
  EXPECT_NEAR(drawn.At(0.25f, 0.5f, 0), 0.4f, 0.02f) << "the drifting points";
  EXPECT_NEAR(drawn.At(0.75f, 0.5f, 0), 0.6f, 0.02f) << "the stars";
}

TEST_F(W47Scenes, BothPlayAndFollowTheirClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "Part_W47" : "Part_W47Pier");
    std::unique_ptr<Part_W47Pier> scene(full ? new Part_W47() : new Part_W47Pier());
    glFrontFace(GL_CCW);  // the context's default, as a scene played alone starts with
    stage.Load(scene.get());
    EXPECT_GE(scene->pier.groupCount, 6);
    oxu::test::TakeGLErrors();
    stage.Frame(0.5f);
    const cv::Mat a = stage.Picture();
    stage.Frame(1.5f);
    const cv::Mat b = stage.Picture();
    EXPECT_EQ(oxu::test::GLErrorText(), "");
    ASSERT_TRUE(oxu::test::HasContent(a));
    EXPECT_GT(oxu::test::MeanDifference(a, b), 0.0);
    EXPECT_FLOAT_EQ(scene->time, 2.0f);
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    // Only the full scene draws the mirrored pass, which turns the winding to clockwise for good.
    EXPECT_EQ(front, full ? GL_CW : GL_CCW);
  }
}

TEST_F(W47Scenes, LeavingThePlayAreaLiftsTheEyeAndComingBackLowersIt) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_W47 scene;
  stage.Load(&scene);
  VREngine2* renderer = engine.Renderer;
  ASSERT_NE(renderer, nullptr);
  // The stage's renderer and engine outlive each case: start on the pier, from a still clock.
  renderer->head.position[0] = 0;
  renderer->head.position[2] = 0;
  engine.DeltaTime = 0;
  // The camera's eye is stored by SetCamera in Render; Update reads the one of the frame before.
  scene.Update(&engine);
  renderer->head.position[0] = 1.3f;
  engine.DeltaTime = 0.25f;
  scene.Update(&engine);
  EXPECT_FLOAT_EQ(engine.EyeOffset[1], 1.8f * 0.25f);
  EXPECT_FLOAT_EQ(engine.EyeOffset[2], -2.0f);
  for (int i = 0; i < 6; ++i) scene.Update(&engine);
  EXPECT_FLOAT_EQ(engine.EyeOffset[1], 1.8f);
  renderer->head.position[0] = 0;
  scene.Update(&engine);
  EXPECT_FLOAT_EQ(engine.EyeOffset[1], 1.8f * 0.75f);
}

TEST_F(W47Scenes, MusicTimerStopsAndPausesTheScene) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_W47 scene;
  stage.Load(&scene);
  stage.Frame(0.5f);
  EXPECT_FLOAT_EQ(scene.musicTimer, 0.5f);
  EXPECT_FLOAT_EQ(scene.Fade(), 0.5f);
  scene.StopMusic();
  stage.Frame(0.5f);
  EXPECT_FLOAT_EQ(scene.time, 0.5f) << "stopped: the clock stands";
  EXPECT_FLOAT_EQ(scene.musicTimer, 5001.0f);
  const cv::Mat stopped = stage.Picture();
  EXPECT_TRUE(oxu::test::HasContent(stopped)) << "stopped: still drawn";
  scene.PauseMusic();
  EXPECT_FLOAT_EQ(scene.musicTimer, 10000.0f);
  stage.Frame(0.5f);
  EXPECT_FLOAT_EQ(engine.Aux[0], 5001.0f) << "paused: no pass runs";
  scene.StartMusic();
  EXPECT_FLOAT_EQ(scene.musicTimer, 0.0f);
}

TEST_F(W47Scenes, MeanFrameRateFromFourSecondsOnSkipsZeroSteps) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_W47 scene;
  stage.Load(&scene);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stage.Frame(0.9f).find("Current fps"), std::string::npos);
  const std::string first = stage.Frame(0.5f);
  EXPECT_NE(first.find("Current fps: 2 @ 1\n"), std::string::npos) << first;
  stage.Frame(0.0f);
  const std::string third = stage.Frame(0.25f);
  EXPECT_NE(third.find("Current fps: 3 @ 2\n"), std::string::npos) << third;
  EXPECT_TRUE(std::isfinite(scene.fpsSum));
}

}  // namespace
