#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assets/FpsLogger.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::TempFolder;
using oxu::test::WriteText;

namespace {
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(FpsLoggerTest, ClampsSmoothsAndRestartsBelowATenthOfASecond) {
  TempFolder dir;
  FpsLogger log;
  log.Open(dir.File("a.fps"));
  log.Open(dir.File("b.fps"));
  log.Log(-3, 500);
  log.Log(1.0f, 60);
  log.Log(0.05f, 30);
  log.Log(1.0f, 60);
  log.Log(1.0f, 30);
  log.Log(12.5f, -4);
  EXPECT_EQ(Contents(dir.File("a.fps")), "0 , 120\n1 , 90\n0.05 , 30\n1 , 45\n1 , 37.5\n12.5 , 18.75\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.fps"))) << "a second Open keeps the first file";
}

TEST(FpsLoggerTest, UnwritableLogIsReportedOnceAndDropsItsLines) {
  TempFolder dir;
  FpsLogger log;
  testing::internal::CaptureStderr();
  log.Open(dir.File("missing/folder/2.fps"));
  log.Log(1, 60);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing/folder/2.fps: cannot be created"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(FpsLoggerTest, ReadBackRepeatsTheLastPointAfterAFinalLineEnd) {
  TempFolder dir;
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::to_string(i) + " , " + std::to_string(30 + i % 7) + "\n";
  WriteText(dir.File("ends.fps"), text);
  TSpline curve;
  ASSERT_TRUE(ReadFpsLog(dir.File("ends.fps"), curve));
  ASSERT_EQ(curve.count, 101);
  EXPECT_EQ(curve.points[99].x, 99.0f);
  EXPECT_EQ(curve.points[100].y, curve.points[99].y);
  EXPECT_EQ(curve.points[5].y, 35.0f);

  WriteText(dir.File("open.fps"), "1 , 60\n2 , 59.5");
  ASSERT_TRUE(ReadFpsLog(dir.File("open.fps"), curve));
  EXPECT_EQ(curve.count, 2);

  WriteText(dir.File("empty.fps"), "");
  ASSERT_TRUE(ReadFpsLog(dir.File("empty.fps"), curve));
  ASSERT_EQ(curve.count, 1);
  EXPECT_EQ(curve.points[0].x, 0.0f);
}

TEST(FpsLoggerTest, ReadBackReportsMalformedAndMissingLogs) {
  TempFolder dir;
  TSpline curve;
  for (const char* text : {"1 , 60\n2 ; 30\n", "1 , 60\n2 , x\n", "1 , 60\n2 , 3 4\n"}) {
    WriteText(dir.File("bad.fps"), text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadFpsLog(dir.File("bad.fps"), curve)) << text;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bad.fps: line 2 is not"), std::string::npos) << err;
    EXPECT_EQ(curve.count, 1) << "the points before the bad line stay";
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadFpsLog(dir.File("none.fps"), curve));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(curve.count, 0);
}
