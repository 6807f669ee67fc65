// The boat scene's pure rules: the camera rows at the edges of their windows, the eased blends and
// fields of view, the shake and roll from the recorded path (also from the clock's start at -2 s), the
// clock's end, which source the compute pass follows, the ring, moon and sky, the statues' walk, the
// smog windows and slices, and the star field that stands still from the first frame on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/SceneFrame.h"

namespace {

using Boat = Part_ParticleShadowBoat;

void ExpectVector(const TVector& v, const TVector& expected, float tolerance) {
  EXPECT_NEAR(v.x, expected.x, tolerance);
  EXPECT_NEAR(v.y, expected.y, tolerance);
  EXPECT_NEAR(v.z, expected.z, tolerance);
}

CameraPath SteadyPath(int records, TVector position, double channel) {
  CameraPath path;
  path.positions.assign(records, position);
  path.channel1.assign(records, channel);
  return path;
}

TEST(BoatCamera, EachRowHoldsItsWindowAndHandsOverAtItsEdge) {
  struct Case {
    float t;
    TVector eye, target;
    float fov;
  };
  const float e41 = EaseCurve(0.3f * (41.9f - 41.5f + 0.8f), 3.0f);
  const Case cases[] = {
      // The opening side view, also before the clock reaches 0.
      {-2.0f, {14.6f, 2.0f, 1.4f}, {0.0f, 1.0f, 1.4f}, 45.0f},
      {4.99f, {12.503f, 2.0f, 1.4f}, {0.0f, 1.0f, 1.4f}, 45.0f},
      // Row 2 starts at 5: d = -0.3.
      {5.0f, {12.0f * std::sin(-0.3f) + 2.6f, 6.5f, 12.0f * std::cos(-0.3f)}, {0.0f, -1.0f, 0.0f}, 45.0f},
      // Row 3 at 9: d = 2.55, g = -1.6.
      {9.0f, {10.0f * std::sin(2.55f), 4.0f, 10.0f * std::cos(2.55f) - 1.6f}, {0.0f, -0.4f, -1.6f}, 45.0f},
      // Row 4 widens the view from 14.
      {20.0f, {10.0f * std::sin(2.0f), 7.4f, 10.0f * std::cos(2.0f)}, {0.0f, 0.0f, 0.0f}, 46.2f},
      // Row 5 before its blend starts (24): the high circle sinking towards the target 2 up.
      {21.0f, {10.0f * std::sin(2.03f), -0.6f, 10.0f * std::cos(2.03f)}, {0.0f, 2.0f, 0.0f}, 45.0f},
      // Row 5 fully blended onto the low circle under the surface from 32.5.
      {34.0f, {13.0f * std::sin(-8.4f), -0.5f, 13.0f * std::cos(-8.4f)}, {0.0f, 0.0f, 0.0f}, 45.0f},
      // Between 35 and 37 row 6 replaces row 5's blend.
      {35.0f, {8.0f, 4.0f, -13.0f}, {0.0f, 0.0f, 0.0f}, 45.0f},
      {36.5f, {8.9f, 4.0f, -12.55f}, {0.0f, 0.0f, 0.0f}, 45.0f},
      // Rows 7 and 8 replace row 6's eye and target for two seconds each.
      {38.5f, {6.26f, 3.0f, 12.0f}, {0.0f, 1.0f, 0.0f}, 45.0f},
      {40.5f, {-6.6f, 0.4f, -15.5f}, {0.0f, 1.0f, 0.0f}, 45.0f},
      // From 41.5 row 6 again, zooming in with its eased field of view.
      {41.9f, {8.0f + 2.0f * 0.3f * 6.9f, 4.0f, 0.3f * 6.9f - 13.0f}, {0.0f, 0.0f, 0.0f}, 28.0f + 18.0f * e41},
      // Row 10 replaces row 9 until 44.5.
      {44.0f, {17.0f * std::sin(-8.9f), 1.4f, 17.0f * std::cos(-8.9f)}, {0.0f, 0.0f, 0.0f}, 45.0f},
      // From 44.5 row 9, not yet blended (its blend starts at 49.5), with its eased field of view.
      {45.0f, {0.0f, 1.0f, -15.0f}, {0.0f, 0.0f, 0.0f}, 30.0f + 15.0f * EaseCurve(0.25f * 2.1f, 3.0f)},
      // Row 9 fully blended onto the circle about the eyes.
      {60.0f, {11.0f * std::sin(12.0f), 2.0f, 11.0f * std::cos(12.0f) - 10.0f}, {0.0f, 0.9f, -10.0f}, 45.0f},
      // The last row; the view narrows once past 69.4.
      {67.0f, {0.0f, 1.5f, -0.2f}, {0.0f, 1.3f, -8.0f}, 45.0f},
      {71.0f, {0.0f, 1.5f, 1.4f}, {0.0f, 1.3f, -8.0f}, 45.0f - 5.0f * static_cast<float>(SoftGamma(1.6))},
  };
  const CameraPath none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Boat::Camera camera = Boat::CameraAt(c.t, 0.0f, 0.0f, none);
    ExpectVector(camera.eye, c.eye, 2e-3f);
    ExpectVector(camera.target, c.target, 2e-3f);
    ExpectVector(camera.up, TVector(0, 1, 0), 0.0f);
    EXPECT_NEAR(camera.fovDegrees, c.fov, 1e-3f);
  }
}

TEST(BoatCamera, TheDefaultRowFollowsTheCursorOutsideEveryWindow) {
  // The windows cover every clock from -2 to 100; beyond them the cursor moves the camera.
  const Boat::Camera camera = Boat::CameraAt(120.0f, 0.5f, 1.0f, CameraPath());
  ExpectVector(camera.eye, {12.0f * std::sin(0.5f), 7.0f, 12.0f * std::cos(0.5f)}, 1e-4f);
  ExpectVector(camera.target, {0, 0, 0}, 0.0f);
  EXPECT_NEAR(camera.fovDegrees, 45.0f - 5.0f * static_cast<float>(SoftGamma(50.6)), 1e-3f);
}

TEST(BoatCamera, ShakeMovesTheTargetByTheRecordedPathWithTheStrengthOfTheShot) {
  const struct {
    float t, strength;
  } cases[] = {{10.0f, 6.786e-5f}, {34.99f, 6.786e-5f}, {35.0f, 8.4825e-4f}, {42.99f, 8.4825e-4f}, {43.0f, 2.7144e-4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_FLOAT_EQ(Boat::ShakeStrength(c.t), c.strength);
    const Boat::Camera still = Boat::CameraAt(c.t, 0.0f, 0.0f, CameraPath());
    const Boat::Camera lifted = Boat::CameraAt(c.t, 0.0f, 0.0f, SteadyPath(8, TVector(0, 100, 0), 0.0));
    EXPECT_NEAR(lifted.target.y - still.target.y, 100.0f * c.strength, 1e-5f);
    ExpectVector(lifted.eye, still.eye, 0.0f);
    // Sideways: along the view direction crossed with up, square to the view.
    const Boat::Camera side = Boat::CameraAt(c.t, 0.0f, 0.0f, SteadyPath(8, TVector(100, 0, 0), 0.0));
    const TVector moved = side.target - still.target;
    const TVector right = TVector::Unit(still.target - still.eye).Cross(TVector(0, 1, 0));
    EXPECT_NEAR(std::sqrt(TVector::Dot(moved, moved)), 100.0f * c.strength * right.Length(), 1e-5f);
    EXPECT_GT(right.Length(), 0.5f);
    EXPECT_NEAR(TVector::Dot(moved, still.target - still.eye), 0.0f, 1e-5f);
    const Boat::Camera rolled = Boat::CameraAt(c.t, 0.0f, 0.0f, SteadyPath(8, TVector(0, 0, 0), 500.0));
    EXPECT_NEAR(rolled.up.x, 0.4 * std::sin(500.0 * 1.7188733375604615 * c.strength), 1e-6);
  }
}

TEST(BoatCamera, ThePathIndexFromTheStartOfTheClockWrapsIntoThePath) {
  // At -2 the record is (int)(-146) taken unsigned, modulo n - 1: inside the path, never past it.
  for (uint64_t n : {2u, 3u, 7u, 1025u}) {
    SCOPED_TRACE(n);
    const std::optional<uint64_t> record = oxu::CameraShakeRecord(-2.0f, n);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, static_cast<uint64_t>(int64_t{-146}) % (n - 1));
    EXPECT_LE(*record, n - 2);
  }
  CameraPath path = SteadyPath(5, TVector(3, 3, 3), 2.0);
  const Boat::Camera camera = Boat::CameraAt(-2.0f, 0.0f, 0.0f, path);
  EXPECT_TRUE(std::isfinite(camera.target.x) && std::isfinite(camera.up.x));
  // A path of one record gives no shake and no roll.
  const Boat::Camera single = Boat::CameraAt(-2.0f, 0.0f, 0.0f, SteadyPath(1, TVector(3, 3, 3), 2.0));
  ExpectVector(single.target, {0.0f, 1.0f, 1.4f}, 0.0f);
  ExpectVector(single.up, {0, 1, 0}, 0.0f);
}

TEST(BoatClock, RunsFastFromMinusTwoAndFinishesOnlyPast71Point1) {
  Data_Interface engine;
  Boat boat;
  boat.sceneFpsLog.opened = true;  // no log file from the test
  boat.time = Boat::kStartTime;
  engine.DeltaTime = 1.0f;
  boat.Update(&engine);
  EXPECT_FLOAT_EQ(boat.time, -0.9f);
  EXPECT_FLOAT_EQ(boat.deltaTime, 1.1f) << "the compute pass reads the scaled step";
  engine.DeltaTime = 0.0f;
  boat.time = 71.1f;
  boat.Update(&engine);
  EXPECT_FALSE(boat.finished) << "the end test is strictly greater";
  engine.DeltaTime = 0.001f;
  boat.Update(&engine);
  EXPECT_TRUE(boat.finished);
}

TEST(BoatCompute, HeadsAndEyesReplaceTheBoatExactlyAt35) {
  EXPECT_FALSE(Boat::HeadsBound(34.999f));
  EXPECT_TRUE(Boat::HeadsBound(35.0f));
}

TEST(BoatBackdrop, RingMoonAndSkyChangeAtTheirTimes) {
  EXPECT_FLOAT_EQ(Boat::RingBrightness(-1.5f), 0.0f);
  EXPECT_FLOAT_EQ(Boat::RingBrightness(2.5f), 1.0f);
  EXPECT_FLOAT_EQ(Boat::RingBrightness(20.0f), 0.0f) << "the first glow ends at 20";
  EXPECT_FLOAT_EQ(Boat::RingBrightness(30.0f), 1.0f);
  EXPECT_FLOAT_EQ(Boat::RingBrightness(82.0f), 0.0f);
  ExpectVector(Boat::RingColour(20.0f), TVector(0.05f, 0.13f, 0.18f) * 0.8f, 1e-6f);
  ExpectVector(Boat::RingColour(20.01f), {0.09f, 0.09f, 0.09f}, 0.0f);
  ExpectVector(Boat::RingColour(43.0f), {0.09f, 0.12f, 0.15f}, 0.0f);
  EXPECT_EQ(Boat::MoonX(30.0f), -165.0f);
  EXPECT_EQ(Boat::MoonX(30.01f), 165.0f);
  EXPECT_FLOAT_EQ(Boat::MoonBrightness(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Boat::MoonBrightness(6.0f), 1.3f);
  EXPECT_EQ(Boat::SkyDegrees(44.49f), 12.0f);
  EXPECT_EQ(Boat::SkyDegrees(44.5f), 104.0f);
  EXPECT_FLOAT_EQ(Boat::StarFade(-2.0f), 0.0f);
  EXPECT_FLOAT_EQ(Boat::StarFade(-1.0f), 0.5f);
  EXPECT_FLOAT_EQ(Boat::StarFade(0.0f), 1.0f);
}

TEST(BoatStatues, WalkTheRowsBetween34And43GrowingInAndOutAtTheEnds) {
  EXPECT_FALSE(Boat::StatuesShown(33.99f));
  EXPECT_TRUE(Boat::StatuesShown(34.0f));
  EXPECT_FALSE(Boat::StatuesShown(43.0f));
  // Statue 0 at 38.5: a = fmod(5.005, 1) = 0.005, z just past -220, small.
  EXPECT_NEAR(Boat::StatueDepth(0, 38.5f), 440.0f * 0.005f - 220.0f, 1e-2f);
  EXPECT_NEAR(Boat::StatueGrowth(0, 38.5f), 6.0f * std::sin(3.14159265f * 0.005f), 1e-3f);
  for (int i = 0; i < Boat::kStatuePairs; ++i) {
    SCOPED_TRACE(i);
    const float z = Boat::StatueDepth(i, 36.0f);
    EXPECT_GE(z, -220.0f);
    EXPECT_LT(z, 220.0f);
    EXPECT_GE(Boat::StatueGrowth(i, 36.0f), 0.0f);
    EXPECT_LE(Boat::StatueGrowth(i, 36.0f), 1.0f);
  }
  // A full walk takes 1 / 0.13 s.
  EXPECT_NEAR(Boat::StatueWalk(3, 35.0f), Boat::StatueWalk(3, 35.0f + 1.0f / 0.13f), 1e-3f);
}

TEST(BoatSmog, WindowsAndSliceCountsAtTheirEdges) {
  using Kind = Boat::SmogKind;
  struct Case {
    float t;
    std::vector<std::pair<Kind, int>> windows;
  };
  const Case cases[] = {
      {-2.0f, {{Kind::AcrossX, 40}}},
      {13.99f, {{Kind::AcrossX, 40}}},
      {14.0f, {}},
      {20.0f, {{Kind::AcrossY, 40}}},
      {27.0f, {}},
      {35.0f, {}},
      {35.01f, {{Kind::AcrossXLate, 40}}},
      {50.0f, {{Kind::AcrossXLate, 40}}},
      {50.5f, {{Kind::AcrossXLate, 20}}},
      {50.99f, {{Kind::AcrossXLate, 1}}},
      {51.0f, {}},
      {55.0f, {}},
      {60.0f, {{Kind::AcrossZ, 30}}},
      {71.5f, {{Kind::AcrossZ, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const std::vector<Boat::SmogWindow> windows = Boat::SmogWindows(c.t);
    ASSERT_EQ(windows.size(), c.windows.size());
    for (size_t k = 0; k < windows.size(); ++k) {
      EXPECT_EQ(windows[k].kind, c.windows[k].first);
      EXPECT_EQ(windows[k].count, c.windows[k].second);
    }
  }
}

TEST(BoatSmog, SlicesRunBackwardsWhileTheSecondShotLooksDown) {
  const struct {
    Boat::SmogKind kind;
    int k;
    float t, at;
  } cases[] = {
      {Boat::SmogKind::AcrossX, 0, 2.0f, -2.0f},       {Boat::SmogKind::AcrossX, 0, 6.0f, 2.0f},
      {Boat::SmogKind::AcrossX, 39, 6.0f, -1.9f},      {Boat::SmogKind::AcrossX, 39, 9.0f, 1.9f},
      {Boat::SmogKind::AcrossY, 20, 22.0f, -1.1f},     {Boat::SmogKind::AcrossXLate, 0, 40.0f, -4.0f},
      {Boat::SmogKind::AcrossXLate, 39, 40.0f, 3.8f},  {Boat::SmogKind::AcrossZ, 0, 60.0f, -14.0f},
      {Boat::SmogKind::AcrossZ, 29, 60.0f, -9.1667f},
  };
  for (const auto& c : cases) EXPECT_NEAR(Boat::SmogCoordinate(c.kind, c.k, c.t), c.at, 1e-4f) << c.k << " at " << c.t;
}

TEST(BoatStars, TheFieldIsTheSameWhateverTheRenderThreadsGeneratorHolds) {
  oxu::SeedRandom(99);
  const std::vector<Boat::Star> first = Boat::StarField();
  for (int i = 0; i < 37; ++i) oxu::NextRandom();
  const std::vector<Boat::Star>& second = Boat::StarField();
  ASSERT_EQ(first.size(), static_cast<size_t>(Boat::kStarCount));
  ASSERT_EQ(second.size(), first.size());
  // The field is the sequence a generator seeded with the statues' seed gives.
  oxu::SeedRandom(Boat::kStatueSeed);
  const float w = RandomUnit() * 1000.0f;
  const float h = 250.0f * RandomUnit() + 20.0f;
  const float grey = (0.3f * RandomUnit() + 0.6f) * 0.025f * (h - 20.0f);
  EXPECT_NEAR(first[0].position.x, 221.2f * std::sin(w), 1e-3f);
  EXPECT_FLOAT_EQ(first[0].position.y, h);
  EXPECT_FLOAT_EQ(first[0].grey, grey);
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k].position.x, second[k].position.x);
    EXPECT_GE(first[k].position.y, 20.0f);
    EXPECT_LE(first[k].position.y, 270.0f);
    EXPECT_NEAR(std::hypot(first[k].position.x, first[k].position.z), 221.2f, 1e-2f);
  }
}

}  // namespace
