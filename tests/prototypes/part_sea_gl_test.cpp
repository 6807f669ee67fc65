// The sea scene played in process through the render loop: a picture that follows its clock with the
// statue shaded by its own normals, the sea's light circling at its radius and height, both eyes
// blurring the left eye's picture, Space rebuilds the sea programs while restarting the clock, the
// camera keeps a defined orientation where the eye sits under the point it looks at, and the two
// passes its frame does not run: the screen-space pass over the eye picture and the stroke pass that
// has nothing to draw.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "prototypes/Part_Sea.h"
#include "render/DrawHelpers.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

struct CameraCase {
  float x, y, wheel;
  TVector eye, up;
};

TEST(SeaCamera, FollowsTheMouseCopiesOnThePlaneAndTurnsUpOnlyUnderTheTarget) {
  const CameraCase cases[] = {
      {2, 1, 0, TVector(1, 0, 2), TVector(0, 1, 0)},      // (y, 0, x)
      {2, 1, 1, TVector(2, 0, 4), TVector(0, 1, 0)},      // scaled by 1 + wheel
      {-3, 0, 0, TVector(0, 0, -3), TVector(0, 1, 0)},    // one copy zero: still off the axis
      {0, 0, 0, TVector(0, 0, 0), TVector(0, 0, 1)},      // at the origin, under the target
      {2, 1, -1, TVector(0, 0, 0), TVector(0, 0, 1)},     // wheel -1 folds the eye into the origin
  };
  for (const CameraCase& c : cases) {
    const Part_Sea::Camera got = Part_Sea::CameraFor(c.x, c.y, c.wheel);
    EXPECT_FLOAT_EQ(got.eye.x, c.eye.x) << c.x << " " << c.y << " " << c.wheel;
    EXPECT_FLOAT_EQ(got.eye.y, c.eye.y);
    EXPECT_FLOAT_EQ(got.eye.z, c.eye.z) << c.x << " " << c.y << " " << c.wheel;
    EXPECT_FLOAT_EQ(got.up.y, c.up.y) << c.x << " " << c.y << " " << c.wheel;
    EXPECT_FLOAT_EQ(got.up.z, c.up.z) << c.x << " " << c.y << " " << c.wheel;
  }
}

TEST(SeaCamera, TheViewAtTheOriginHasNoUndefinedEntries) {
  const Part_Sea::Camera c = Part_Sea::CameraFor(0, 0, 0);
  float view[16];
  Data_Interface::LookAtMatrix(c.eye, TVector(0, 1, 0), c.up, view);
  for (float v : view) EXPECT_TRUE(std::isfinite(v));
  float squares = 0;
  for (int i = 0; i < 3; ++i) squares += view[i * 4] * view[i * 4];
  EXPECT_NEAR(squares, 1.0f, 1e-5f);  // the side axis is a unit vector, not zero
}

class SeaScene : public oxu::test::OnStage<::testing::Test> {};

struct Spread {
  int pixels = 0;  // inside the drawn shape: the pixel and its eight neighbours are not black
  float darkest = 3, brightest = 0;  // channel sums over those pixels
};

// The shades inside whatever an RGBA picture (row 0 first) shows on black. Pixels on an outline,
// which multisampling blends with the black, are left out: a shape drawn in one flat colour has
// darkest == brightest.
Spread InsideSpread(const std::vector<float>& rgba, int width, int height) {
  auto drawn = [&](int x, int y) {
    const float* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
    return std::max({p[0], p[1], p[2]}) > 0.03f;
  };
  Spread s;
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x) {
      bool inside = true;
      for (int dy = -1; dy <= 1 && inside; ++dy)
        for (int dx = -1; dx <= 1 && inside; ++dx) inside = drawn(x + dx, y + dy);
      if (!inside) continue;
      const float* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
      const float sum = p[0] + p[1] + p[2];
      s.darkest = std::min(s.darkest, sum);
      s.brightest = std::max(s.brightest, sum);
      ++s.pixels;
    }
  return s;
}

TEST_F(SeaScene, DrawsARealPictureThatFollowsItsClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  engine.MouseX2 = 3;
  engine.MouseY2 = 2;
  stage.Load(&sea);
  oxu::test::TakeGLErrors();
  stage.Frame();
  const cv::Mat first = stage.Picture();
  for (int i = 0; i < 4; ++i) stage.Frame();
  const cv::Mat later = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FALSE(sea.finished);
  ASSERT_TRUE(oxu::test::HasContent(first));
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.0);
  EXPECT_FLOAT_EQ(engine.Aux[0], sea.time);
  engine.MouseX2 = 0;
  engine.MouseY2 = 0;

  // The eye sits on the sea's plane, which it sees edge on: the eye picture is the statue on black,
  // lit face by face by the normals its mesh carries.
  int width = 0, height = 0;
  const std::vector<float> eyePicture =
      oxu::test::ReadTextureRGBAFloat(engine.Renderer->targets[0].framebuffer.ColorTextures[0], &width, &height);
  const Spread statue = InsideSpread(eyePicture, width, height);
  EXPECT_GT(statue.pixels, width * height / 20) << "the statue fills a good part of the picture";
  EXPECT_GT(statue.brightest - statue.darkest, 0.3f) << "the statue is shaded, not one flat colour";
}

// On the headset both eyes blur eye target 0's picture into the quarter-size target: with the left
// eye's target red and the right eye's green, either eye's blur comes out red.
TEST_F(SeaScene, BothEyesBlurTheLeftEyesPicture) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  stage.Load(&sea);
  stage.Frame();
  VREngine2* renderer = engine.Renderer;
  ASSERT_NE(renderer, nullptr);
  oxu::test::TakeGLErrors();
  const float eyeColours[2][3] = {{1, 0, 0}, {0, 1, 0}};
  for (int e = 0; e < 2; ++e) {
    renderer->BeginEyeTarget(e);
    glClearColor(eyeColours[e][0], eyeColours[e][1], eyeColours[e][2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->ResolveEyeTarget(e);
  }
  for (int e = 0; e < 2; ++e) {
    sea.eye = e;
    renderer->BeginQuarterTarget();
    sea.BlurPass();
    renderer->ResolveQuarterTarget();
    const std::vector<float> blur =
        oxu::test::ReadTextureRGBAFloat(renderer->targets[VREngine2::kQuarterSlot].framebuffer.ColorTextures[0]);
    ASSERT_FALSE(blur.empty());
    for (size_t i = 0; i < blur.size(); i += 4)
      ASSERT_TRUE(blur[i] > 0.95f && blur[i + 1] < 0.05f && blur[i + 2] < 0.05f)
          << "eye " << e << ", pixel " << i / 4 << ": " << blur[i] << " " << blur[i + 1] << " " << blur[i + 2];
  }
  sea.eye = 0;
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

// The light matrix the sea program was last given, against the one of a light circling 2.5 units out
// and 4 up at 0.2 radian per second, looking at the origin with up (0, 1, 0).
TEST_F(SeaScene, TheSeaIsLitFromItsCircleFourUnitsUp) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  engine.MouseX2 = 3;
  engine.MouseY2 = 2;
  stage.Load(&sea);
  for (int i = 0; i < 3; ++i) stage.Frame(1.0f);
  engine.MouseX2 = 0;
  engine.MouseY2 = 0;
  ASSERT_FLOAT_EQ(sea.time, 3.0f);
  float given[16];
  const GLint location = glGetUniformLocation(sea.seaMaterial.Program, "LightMVP");
  ASSERT_GE(location, 0);
  glGetUniformfv(sea.seaMaterial.Program, location, given);

  TMat4 projection;
  std::copy(engine.Projection, engine.Projection + 16, projection.m);
  const double angle = 0.2 * 3.0;
  TMat4 expected;
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  ComputeLightMatrix(&expected, TVector(static_cast<float>(2.5 * std::sin(angle)), 4, static_cast<float>(2.5 * std::cos(angle))),
                     TVector(0, 0, 0), TVector(0, 1, 0), projection);
  glMatrixMode(GL_MODELVIEW);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(given[i], expected.m[i], 1e-4f * (1 + std::fabs(expected.m[i]))) << i;
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

// PostProcess draws eye target 0's picture through the screen-space program into the bound target,
// given the clock, the window size and the pointer; DrawStrokes, with no stroke program loaded and
// no stroke points made, draws nothing, raises no error and leaves blending as it was.
TEST_F(SeaScene, TheUncalledPassesDrawWhatTheyAreGiven) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  engine.MouseX2 = 3;
  engine.MouseY2 = 2;
  stage.Load(&sea);
  stage.Frame(0.5f);
  engine.MouseX2 = 0;
  engine.MouseY2 = 0;
  VREngine2* renderer = engine.Renderer;
  ASSERT_NE(renderer, nullptr);
  engine.MouseX = 40;  // the pointer's glow far off the picture
  engine.MouseY = -2;
  const std::vector<float> eyePicture = oxu::test::ReadTextureRGBAFloat(renderer->targets[0].framebuffer.ColorTextures[0]);
  oxu::test::TakeGLErrors();

  renderer->BeginFullTarget();
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  sea.PostProcess();
  renderer->ResolveFullTarget();
  const std::vector<float> drawn = oxu::test::ReadTextureRGBAFloat(renderer->targets[VREngine2::kFullSlot].framebuffer.ColorTextures[0]);
  ASSERT_EQ(drawn.size(), eyePicture.size()) << "the full-size target is as large as the eye target";
  double difference = 0, spread = 0;
  for (size_t i = 0; i < drawn.size(); i += 4)
    for (int c = 0; c < 3; ++c) {
      difference += std::fabs(drawn[i + c] - eyePicture[i + c]);
      spread += std::fabs(eyePicture[i + c] - eyePicture[c]);
    }
  EXPECT_GT(spread, 1.0) << "the eye picture is not one colour";
  EXPECT_LT(difference / (drawn.size() / 4 * 3), 0.05) << "the eye picture, not the magenta clear";
  const GLuint program = sea.screenSpace.Program;
  float resolution[3] = {0, 0, 0}, mouse[3] = {0, 0, 0}, clock = -1;
  glGetUniformfv(program, glGetUniformLocation(program, "resolution"), resolution);
  glGetUniformfv(program, glGetUniformLocation(program, "mouse"), mouse);
  glGetUniformfv(program, glGetUniformLocation(program, "time"), &clock);
  engine.MouseX = engine.MouseY = 0;
  EXPECT_EQ(resolution[0], static_cast<float>(engine.Width));
  EXPECT_EQ(resolution[1], static_cast<float>(engine.Height));
  EXPECT_EQ(mouse[0], 40.0f);
  EXPECT_EQ(mouse[1], -2.0f);
  EXPECT_FLOAT_EQ(clock, sea.time);

  renderer->BeginFullTarget();
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  sea.DrawStrokes();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  renderer->ResolveFullTarget();
  const std::vector<float> strokes = oxu::test::ReadTextureRGBAFloat(renderer->targets[VREngine2::kFullSlot].framebuffer.ColorTextures[0]);
  for (size_t i = 0; i < strokes.size(); i += 4)
    ASSERT_TRUE(strokes[i] == 1 && strokes[i + 1] == 0 && strokes[i + 2] == 1) << "pixel " << i / 4 << " was drawn";
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

TEST_F(SeaScene, SpaceRebuildsTheSeaProgramsAndRestartsTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  stage.Load(&sea);
  stage.Frame();
  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(sea.time, 0.0f);
  EXPECT_NE(output.find("sea/f_Material1sea.cpp"), std::string::npos) << output;
  EXPECT_NE(output.find("sea/f_blur.cpp"), std::string::npos) << output;
}

TEST_F(SeaScene, IgnoresTheMenuButton) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  stage.Load(&sea);
  engine.MenuPressed = 1;
  const std::string held = stage.Frame();
  engine.MenuPressed = 0;
  EXPECT_EQ(held.find("v_Material1.cpp"), std::string::npos) << held;
}

}  // namespace
