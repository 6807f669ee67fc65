// The render loop's test hooks: parsing OXU_CAPTURE and OXU_FIXED_STEP.
#include <gtest/gtest.h>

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
