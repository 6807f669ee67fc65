// The rainbow scene's pure rules: the camera rows and their hand-overs, the shake and roll from the
// recorded path, the buffalo's and the herd's animation groups and windows, the herd's placements
// (repeatable whatever the generator held before), the band, billboards, smog and sky; its clock; and
// the marks its Update and its drawing print on the console.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using Rainbow = Part_ParticleShadowRainbow;

void ExpectVector(const TVector& v, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

CameraPath SteadyPath(TVector position, double channel) {
  CameraPath path;
  path.positions.assign(4, position);
  path.channel1.assign(4, channel);
  return path;
}

}  // namespace

TEST(RainbowCamera, EachRowHoldsItsWindowAndHandsOverAtItsEdge) {
  struct Case {
    float t;
    float wheel;
    TVector eye, target;
  };
  const Case cases[] = {
      // Before the first blend starts the eye stands right of the target; the bob is in its low half.
      {0.25f, 0.0f, {1.15f, 1.45f, -1.0f}, {0.0f, 1.3f, -1.0f}},
      // The second row: the eye rises beside the target on the x axis.
      {10.0f, 0.0f, {15.4f, 2.1f, 0.0f}, {0.0f, 2.1f, 0.0f}},
      // The third row starts at 14 on a circle of 15.6 about the centre, 4 high.
      {14.0f, 0.0f, {-12.5979f, 4.0f, 9.2007f}, {0.0f, 2.0f, 0.0f}},
      // The wheel row, long after the scene ends.
      {427.0f, 0.0f, {0.0f, 5.0f, 20.0f}, {0.0f, 1.0f, 0.0f}},
  };
  const CameraPath none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Rainbow::Camera camera = Rainbow::CameraAt(c.t, c.wheel, none);
    ExpectVector(camera.eye, c.eye.x, c.eye.y, c.eye.z, 2e-3f);
    ExpectVector(camera.target, c.target.x, c.target.y, c.target.z, 2e-3f);
    ExpectVector(camera.up, 0, 1, 0);
    EXPECT_EQ(camera.fovDegrees, 45.0f);
  }
}

TEST(RainbowCamera, ShakeLiftsTheTargetAndRollsByTheRecordedPath) {
  const float t = 20.0f;
  const double amplitude = 0.7 * 0.00047502;
  const Rainbow::Camera still = Rainbow::CameraAt(t, 0.0f, CameraPath());
  const Rainbow::Camera shaken = Rainbow::CameraAt(t, 0.0f, SteadyPath(TVector(0, 1, 0), 0.0));
  EXPECT_NEAR(shaken.target.y - still.target.y, amplitude, 1e-7);
  ExpectVector(shaken.up, 0, 1, 0);
  const Rainbow::Camera rolled = Rainbow::CameraAt(t, 0.0f, SteadyPath(TVector(0, 0, 0), 1000.0));
  EXPECT_NEAR(rolled.up.x, 0.3 * std::sin(1000.0 * 1.7188733375604615 * amplitude), 1e-6);
}

TEST(RainbowBuffalo, StepsDownThroughItsTwentyNineGroupsThirtyEightTimesASecond) {
  const struct {
    float t;
    int group;
  } cases[] = {{0.0f, 28}, {0.03f, 27}, {0.75f, 0}, {0.77f, 28}, {20.0f, 28 - (760 % 29)}};
  for (const auto& c : cases) EXPECT_EQ(Rainbow::BuffaloGroup(c.t), c.group) << c.t;
  EXPECT_TRUE(Rainbow::BuffaloVisible(20.49f));
  EXPECT_FALSE(Rainbow::BuffaloVisible(20.5f));
}

TEST(RainbowBuffalo, StandsUntil14ThenWalksTowardsTheCentre) {
  ExpectVector(Rainbow::BuffaloPosition(14.0f), 0.0f, 0.2f, 0.0f);
  const TVector walking = Rainbow::BuffaloPosition(15.0f);
  EXPECT_FLOAT_EQ(walking.y, 0.4f);
  EXPECT_NEAR(walking.z, 30.4f, 0.3001f);
  EXPECT_NEAR(Rainbow::BuffaloPosition(18.2f).z, 0.0f, 0.7f);
}

TEST(RainbowHerd, RunsJustAfter6UntilItReaches21Point2) {
  const struct {
    float t;
    bool visible;
  } cases[] = {{6.0f, false}, {6.01f, true}, {21.19f, true}, {21.2f, false}};
  for (const auto& c : cases) EXPECT_EQ(Rainbow::HerdVisible(c.t), c.visible) << c.t;
  for (int j = 0; j < Rainbow::kHerdSize; ++j) {
    EXPECT_GE(Rainbow::HerdGroup(j, 7.3f), 0);
    EXPECT_LT(Rainbow::HerdGroup(j, 7.3f), Rainbow::kCheetahFrames);
  }
  EXPECT_EQ(Rainbow::HerdGroup(0, 1.0f), 275 % 160);
  EXPECT_EQ(Rainbow::HerdGroup(1, 0.0f), 825 % 160);
}

TEST(RainbowHerd, PlacementsAreTheSameWhateverTheGeneratorHeldBefore) {
  TMat4 first[Rainbow::kHerdSize];
  TMat4 second[Rainbow::kHerdSize];
  oxu::SeedRandom(7);
  Rainbow::HerdPlacements(9.0f, first);
  for (int i = 0; i < 11; ++i) RandomUnit();
  Rainbow::HerdPlacements(9.0f, second);
  for (int j = 0; j < Rainbow::kHerdSize; ++j)
    for (int e = 0; e < 16; ++e) EXPECT_EQ(first[j].m[e], second[j].m[e]) << j << " " << e;
}

TEST(RainbowHerd, At14TheLateSpreadAppliesButTheRunStartsJustAfter) {
  TMat4 at14[Rainbow::kHerdSize];
  TMat4 after[Rainbow::kHerdSize];
  Rainbow::HerdPlacements(14.0f, at14);
  Rainbow::HerdPlacements(14.01f, after);
  for (int j = 0; j < Rainbow::kHerdSize; ++j) {
    SCOPED_TRACE(j);
    EXPECT_GE(at14[j].m[3], -2.6f - 1e-4f);
    EXPECT_LE(at14[j].m[3], 2.4f + 1e-4f);
    EXPECT_LT(at14[j].m[11], 20.0f);   // no run-up offset yet
    EXPECT_GT(after[j].m[11], 38.0f);  // 30.4 and more ahead
  }
}

TEST(RainbowBand, FadesInBy2Point5AndOutFrom25Point5To29Point5) {
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(0.0f), EaseCurve(0.375f, 3.0f));
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(2.5f), 1.0f);
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(25.5f), 1.0f);
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(29.5f), 0.0f);
  ExpectVector(Rainbow::BandColour(0.0f), 1, 1, 1);
  ExpectVector(Rainbow::BandColour(2.0f), 0.063f, 0.0665f, 0.084f);
}

TEST(RainbowBillboards, CityMoonSmogAndSkyChangeAt14) {
  EXPECT_EQ(Rainbow::CityX(13.99f), -170.0f);
  EXPECT_EQ(Rainbow::CityX(14.0f), 170.0f);
  EXPECT_EQ(Rainbow::MoonX(13.99f), -165.0f);
  EXPECT_EQ(Rainbow::MoonX(14.0f), 165.0f);
  const struct {
    int i;
    float t, x;
  } smog[] = {{0, 0.0f, -7.0f}, {39, 0.0f, 6.65f}, {0, 14.0f, 0.4f}, {1, 14.0f, 0.2f}, {39, 20.0f, -7.4f}};
  for (const auto& c : smog) EXPECT_NEAR(Rainbow::SmogX(c.i, c.t), c.x, 1e-5f) << c.i << " " << c.t;
  const struct {
    float t, wheel, degrees;
  } sky[] = {{5.0f, 0.0f, 422.0f}, {10.0f, 0.0f, 16.5f}, {14.0f, 0.0f, -72.0f}, {14.0f, 0.2f, -70.0f}};
  for (const auto& c : sky) EXPECT_NEAR(Rainbow::SkyDegrees(c.t, c.wheel), c.degrees, 1e-4f) << c.t;
}

TEST(RainbowClock, RunsATenthFastAndFinishesOncePast33Point2) {
  Rainbow scene;
  scene.sceneFpsLog.opened = true;  // no log file from the test
  Data_Interface state;
  const struct {
    float start, step;
    float after;
    bool finished;
  } cases[] = {
      {0.0f, 0.5f, 0.55f, false},
      {30.0f, 2.0f, 32.2f, false},
      // The end is tested on the clock widened to double: 33.2 in single precision lies just past it.
      {33.2f, 0.0f, 33.2f, true},
      {33.0f, 0.5f, 33.55f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    scene.time = c.start;
    scene.finished = false;
    const int frames = scene.frameCount;
    state.DeltaTime = c.step;
    oxu::test::StdoutCapture quiet;
    scene.Update(&state);
    quiet.Stop();
    EXPECT_FLOAT_EQ(scene.time, c.after);
    EXPECT_FLOAT_EQ(scene.deltaTime, static_cast<float>(c.step * 1.1));
    EXPECT_EQ(scene.frameCount, frames + 1);
    EXPECT_EQ(scene.finished, c.finished);
  }
}

class RainbowSceneGL : public oxu::test::GLTest {};

// Update prints "1" as it starts, "0" once the clock has moved and "2" at its end; RenderScene prints
// "3" before it draws anything.
TEST_F(RainbowSceneGL, UpdateAndRenderSceneMarkTheirStepsOnTheConsole) {
  Rainbow scene;
  scene.sceneFpsLog.opened = true;
  scene.compute.SetSize(16, 16);
  Data_Interface state;
  state.DeltaTime = 0.5f;
  state.Width = oxu::test::GLTestContext::kWidth;
  state.Height = oxu::test::GLTestContext::kHeight;
  {
    oxu::test::StdoutCapture quiet;
    scene.LoadShaders();
    quiet.Stop();
  }
  oxu::test::StdoutCapture update;
  scene.Update(&state);
  EXPECT_EQ(update.Stop(), "========= 1\n========= 0\n========= 2\n");
  oxu::test::StdoutCapture draw;
  scene.RenderScene(&state, false);
  const std::string drawn = draw.Stop();
  EXPECT_EQ(drawn.rfind("========= 3\n", 0), 0u) << drawn;
  EXPECT_NO_GL_ERROR();
  glUseProgram(0);
}
