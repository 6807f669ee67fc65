// The render loop's test hooks: parsing OXU_CAPTURE and OXU_FIXED_STEP, the report of the capture
// times a run never reached, and the clock the captures of a scene played alone follow.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/RenderLoop.h"
#include "platform/Process.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TextNumberCases.h"

namespace {

struct CaptureCase {
  const char* name;
  const char* setting;
  const char* directory;           // expected folder, nullptr when the setting is refused
  std::vector<std::string> labels; // expected times as written
  const char* fault = "";          // for a refused setting: text its one line holds
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class CaptureSettingTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureSettingTest, ParsesFolderAndTimesOrRefusesTheSettingInOneLine) {
  const CaptureCase& c = GetParam();
  std::string error;
  const auto plan = oxu::ParseCaptureSetting(c.setting, &error);
  if (!c.directory) {
    EXPECT_FALSE(plan.has_value()) << c.setting;
    EXPECT_EQ(error.rfind(std::string("OXU_CAPTURE: \"") + c.setting + "\"", 0), 0u) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(plan.has_value()) << c.setting << ": " << error;
  EXPECT_TRUE(error.empty()) << error;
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
        CaptureCase{"ThreeTimes", "/tmp/cap:5,25,42", "/tmp/cap", {"5", "25", "42"}},
        CaptureCase{"RelativeFolder", "out:0.5", "out", {"0.5"}},
        // The last colon separates the folder, so folders may contain colons.
        CaptureCase{"ColonInFolder", "/a:b/c:1,2", "/a:b/c", {"1", "2"}},
        CaptureCase{"NegativeZero", "d:-0", "d", {"-0"}},
        // One bad time refuses the whole setting: a run must not end as if it had taken it.
        CaptureCase{"BadTimeAmongGood", "/tmp/cap:5,x,7", nullptr, {}, "\"x\""},
        CaptureCase{"EmptyTimeBetween", "DIR:1,,2", nullptr, {}, "\"\", which is not a time"},
        CaptureCase{"TrailingComma", "DIR:1,", nullptr, {}, "\"\", which is not a time"},
        CaptureCase{"TimeWithUnit", "DIR:1s", nullptr, {}, "\"1s\""},
        CaptureCase{"NotFinite", "DIR:inf", nullptr, {}, "\"inf\""},
        CaptureCase{"BeyondFloat", "DIR:1e39", nullptr, {}, "\"1e39\""},
        CaptureCase{"BelowZeroForTheShow", "DIR:-1", nullptr, {}, "only for a scene played alone"},
        CaptureCase{"NoTimes", "DIR:", nullptr, {}, "no capture time"},
        CaptureCase{"OnlyABadTime", "DIR:abc", nullptr, {}, "\"abc\""},
        CaptureCase{"NoColon", "DIR", nullptr, {}, "is not DIR:T1,T2"},
        CaptureCase{"NoFolder", ":1", nullptr, {}, "is not DIR:T1,T2"}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST(CaptureSetting, KeepsTimeValues) {
  const auto plan = oxu::ParseCaptureSetting("d:1.25,170", nullptr);
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->points.size(), 2u);
  EXPECT_FLOAT_EQ(plan->points[0].seconds, 1.25f);
  EXPECT_FLOAT_EQ(plan->points[1].seconds, 170.0f);
}

TEST(CaptureSetting, TakesTimesBelowZeroOnlyForAScenePlayedAlone) {
  std::string error;
  EXPECT_FALSE(oxu::ParseCaptureSetting("d:-2.5", &error).has_value());
  const auto plan = oxu::ParseCaptureSetting("d:-2.5,-0,1", &error, true);
  ASSERT_TRUE(plan.has_value()) << error;
  ASSERT_EQ(plan->points.size(), 3u);
  EXPECT_EQ(plan->points[0].label, "-2.5");
  EXPECT_FLOAT_EQ(plan->points[0].seconds, -2.5f);
  EXPECT_EQ(plan->points[1].label, "-0");
  EXPECT_FALSE(oxu::ParseCaptureSetting("d:-2.5,x", nullptr, true).has_value());
  EXPECT_FALSE(oxu::ParseCaptureSetting("d:-inf", nullptr, true).has_value());
}

// The capture times a run never reached, named one line each as it ends: after the last frame's
// time, or before any frame; a time reached already is left alone, and each is named once.
TEST(CaptureSetting, NamesEachTimeTheRunNeverReachedOnceAndMarksTheRunFailed) {
  auto plan = oxu::ParseCaptureSetting("/tmp/c:1,200,300", nullptr);
  ASSERT_TRUE(plan.has_value());
  plan->points[0].done = true;
  oxu::test::StdoutCapture beforeAnyFrame;
  auto unframed = *plan;
  const int unframedCount = oxu::ReportUnreachedCaptures(unframed);
  const std::string unframedOut = beforeAnyFrame.Stop();
  EXPECT_EQ(unframedCount, 2);
  EXPECT_EQ(unframedOut,
            "Capture: /tmp/c/frame_200.png not written: the run ended before scene time 200 (no frame was drawn)\n"
            "Capture: /tmp/c/frame_300.png not written: the run ended before scene time 300 (no frame was drawn)\n");

  plan->anyFrame = true;
  plan->lastFrameTime = 176.5f;
  oxu::test::StdoutCapture atTheEnd;
  const int count = oxu::ReportUnreachedCaptures(*plan);
  const int again = oxu::ReportUnreachedCaptures(*plan);
  const std::string out = atTheEnd.Stop();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(out,
            "Capture: /tmp/c/frame_200.png not written: the run ended before scene time 200 (its last frame at "
            "176.500)\n"
            "Capture: /tmp/c/frame_300.png not written: the run ended before scene time 300 (its last frame at "
            "176.500)\n");
  EXPECT_TRUE(plan->points[1].done && plan->points[2].done);
  EXPECT_TRUE(oxu::RunFailed());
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

// Capture times follow the number rule of every text the program reads: what a float holds is a
// time (below the float range 0), "nan", "inf" and numbers beyond the range are refused, one beyond
// it as too large.
class CaptureTimeNumbers : public ::testing::TestWithParam<oxu::test::TextNumberCase> {};

TEST_P(CaptureTimeNumbers, ReadAsEveryTextNumberIs) {
  const oxu::test::TextNumberCase& c = GetParam();
  std::string error;
  const auto plan = oxu::ParseCaptureSetting("d:" + c.text, &error, true);
  if (c.refused) {
    EXPECT_FALSE(plan.has_value());
    // A time beyond the float range is too large; below it, no time in seconds.
    const bool tooLarge = c.reason == "is beyond the float range" && c.text[0] != '-';
    EXPECT_NE(error.find(tooLarge ? "which is too large a time in seconds (beyond the float range)"
                                  : "which is not a time in seconds"),
              std::string::npos)
        << error;
  } else {
    ASSERT_TRUE(plan.has_value()) << error;
    ASSERT_EQ(plan->points.size(), 1u);
    EXPECT_TRUE(oxu::test::SameFloat(plan->points[0].seconds, c.value)) << plan->points[0].seconds;
  }
}

INSTANTIATE_TEST_SUITE_P(TextNumbers, CaptureTimeNumbers, ::testing::ValuesIn(oxu::test::TextNumberCases()),
                         [](const ::testing::TestParamInfo<oxu::test::TextNumberCase>& info) { return info.param.name; });

// A step of 0 would hold every clock, so no capture time and no end would come; so would, in
// practice, a step that a million frames do not add up to a second with: both refused with the values
// that are not finite seconds, each with its reason (one beyond the float range is too large).
TEST(FixedStep, AcceptsOnlyFiniteSecondsThatAMillionFramesMakeASecondOf) {
  EXPECT_EQ(oxu::ParseFixedStep("0.04"), 0.04f);
  EXPECT_EQ(oxu::ParseFixedStep(" 2 "), 2.0f);
  EXPECT_EQ(oxu::ParseFixedStep("1e-3"), 0.001f);
  EXPECT_EQ(oxu::ParseFixedStep("0.000001"), 1e-6f);
  for (const char* bad : {"", "0", "-0", "-0.1", "fast", "0.1s", "inf", "nan", "1e39", "1e-50", "1e-30",
                          "9.9e-7", "1e-7"}) {
    EXPECT_FALSE(oxu::ParseFixedStep(bad).has_value()) << bad;
  }
  EXPECT_EQ(oxu::FixedStepError("fast"), "OXU_FIXED_STEP: \"fast\" is not a step in seconds above 0");
  EXPECT_EQ(oxu::FixedStepError("-1e39"), "OXU_FIXED_STEP: \"-1e39\" is not a step in seconds above 0");
  for (const char* huge : {"1e39", " 1e39 ", "+1e40", "3.4028236e38"}) {
    EXPECT_EQ(oxu::FixedStepError(huge),
              "OXU_FIXED_STEP: \"" + std::string(huge) + "\" is too large a step in seconds (beyond the float range)");
  }
  EXPECT_EQ(oxu::FixedStepError("1e-30"),
            "OXU_FIXED_STEP: \"1e-30\" is too small a step: a million frames of it do not make a second (the "
            "least step is 0.000001 s)");
}

}  // namespace
