// The render loop's test hooks: parsing OXU_CAPTURE and OXU_FIXED_STEP, and the clock the captures
// of a scene played alone follow.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/RenderLoop.h"

namespace {

struct CaptureCase {
  const char* name;
  const char* setting;
  const char* directory;           // expected folder, nullptr for no plan
  std::vector<std::string> labels; // expected times as written
  size_t errorLines;
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class CaptureSettingTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureSettingTest, ParsesFolderAndTimes) {
  const CaptureCase& c = GetParam();
  std::vector<std::string> errors;
  const auto plan = oxu::ParseCaptureSetting(c.setting, &errors);
  EXPECT_EQ(errors.size(), c.errorLines) << c.setting;
  if (!c.directory) {
    EXPECT_FALSE(plan.has_value()) << c.setting;
    return;
  }
  ASSERT_TRUE(plan.has_value()) << c.setting;
  EXPECT_EQ(plan->directory, c.directory);
  std::vector<std::string> labels;
  for (const auto& point : plan->points) {
    labels.push_back(point.label);
    EXPECT_FALSE(point.done);
  }
  EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CaptureSettingTest,
    ::testing::Values(
        CaptureCase{"ThreeTimes", "/tmp/cap:5,25,42", "/tmp/cap", {"5", "25", "42"}, 0},
        CaptureCase{"RelativeFolder", "out:0.5", "out", {"0.5"}, 0},
        // The last colon separates the folder, so folders may contain colons.
        CaptureCase{"ColonInFolder", "/a:b/c:1,2", "/a:b/c", {"1", "2"}, 0},
        // Bad times are skipped, each reported; the good ones stay in order.
        CaptureCase{"BadTimesSkipped", "/tmp/cap:5,x,-1,,7", "/tmp/cap", {"5", "7"}, 3},
        CaptureCase{"NoTimes", "/tmp/cap:", nullptr, {}, 1},
        CaptureCase{"OnlyBadTimes", "/tmp/cap:abc", nullptr, {}, 2},
        CaptureCase{"NoColon", "no-colon", nullptr, {}, 1},
        CaptureCase{"NoFolder", ":5", nullptr, {}, 1}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST(CaptureSetting, KeepsTimeValues) {
  const auto plan = oxu::ParseCaptureSetting("d:1.25,170", nullptr);
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->points.size(), 2u);
  EXPECT_FLOAT_EQ(plan->points[0].seconds, 1.25f);
  EXPECT_FLOAT_EQ(plan->points[1].seconds, 170.0f);
}

TEST(CaptureSetting, TakesTimesBelowZeroOnlyForAScenePlayedAlone) {
  std::vector<std::string> errors;
  EXPECT_FALSE(oxu::ParseCaptureSetting("d:-2.5", &errors).has_value());
  errors.clear();
  const auto plan = oxu::ParseCaptureSetting("d:-2.5,-0,1,x", &errors, true);
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->points.size(), 3u);
  EXPECT_EQ(plan->points[0].label, "-2.5");
  EXPECT_FLOAT_EQ(plan->points[0].seconds, -2.5f);
  EXPECT_EQ(plan->points[1].label, "-0");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(oxu::ParseCaptureSetting("d:-inf", nullptr, true).has_value());
}

// A scene played alone: per frame, its time before and after Update and the frame's step, and the
// capture time that frame must get.
struct ClockCase {
  const char* name;
  std::vector<std::array<float, 3>> frames;  // before, after, step
  std::vector<float> expected;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class SoloSceneClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SoloSceneClockTest, FollowsTheSceneClockOrTheSecondsSinceItsFirstFrame) {
  const ClockCase& c = GetParam();
  oxu::SoloSceneClock clock;
  std::vector<float> got;
  for (const auto& f : c.frames) got.push_back(clock.Observe(f[0], f[1], f[2]));
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, SoloSceneClockTest,
    ::testing::Values(
        ClockCase{"OwnClock", {{0, 0.5f, 0.5f}, {0.5f, 1, 0.5f}, {1, 1.5f, 0.5f}}, {0.5f, 1, 1.5f}},
        // A scene clock scaled by the scene and starting below zero is taken as it is.
        ClockCase{"ScaledFromBelowZero", {{-5, -4, 0.5f}, {-4, -3, 0.5f}}, {-4, -3}},
        ClockCase{"NoClock", {{7, 7, 0.25f}, {7, 7, 0.25f}, {7, 7, 0.5f}}, {0, 0.25f, 0.75f}},
        // The reload key sets the clock back: still the scene's own clock.
        ClockCase{"SetBack", {{0, 1, 1}, {1, 0, 1}, {0, 1, 1}}, {1, 0, 1}},
        ClockCase{"StartsLate", {{0, 0, 1}, {0, 0, 1}, {0, 3, 1}, {3, 3, 1}}, {0, 1, 3, 3}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST(FixedStep, AcceptsOnlyFiniteNonNegativeSeconds) {
  EXPECT_EQ(oxu::ParseFixedStep("0.04"), 0.04f);
  EXPECT_EQ(oxu::ParseFixedStep("0"), 0.0f);
  EXPECT_EQ(oxu::ParseFixedStep(" 2 "), 2.0f);
  EXPECT_FALSE(oxu::ParseFixedStep("").has_value());
  EXPECT_FALSE(oxu::ParseFixedStep("-0.1").has_value());
  EXPECT_FALSE(oxu::ParseFixedStep("fast").has_value());
  EXPECT_FALSE(oxu::ParseFixedStep("0.1s").has_value());
  EXPECT_FALSE(oxu::ParseFixedStep("inf").has_value());
  EXPECT_FALSE(oxu::ParseFixedStep("nan").has_value());
}

}  // namespace
