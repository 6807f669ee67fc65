/*
 * Tests the frame-rate log from both ends: the logger that clamps, averages and writes "time ,
 * rate" lines, and the reader that turns such a file into curve points with time in x and rate in
 * y. Written files are compared as exact text, hand-made ones as exact points. The reader works in
 * passes over the fields, and the pass on which it stops still adds a point, so a file ending in a
 * line end gives one point more than it has lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <utility>
#include <vector>
#include <sstream>

#include "assets/FpsLogger.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::TempFolder;
using oxu::test::WriteText;

namespace {
// A file that cannot be opened gives an empty string here, so a missing log shows up as a text
// mismatch.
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
  // The time is raised to 0 and the rate held to 0..120. Each line holds the mean of the previous
  // average and the new rate, but a time below 0.1 starts over from the new rate alone. So 120 and
  // 60 give 90, the entry at 0.05 restarts at 30, then come 45, 37.5 and, with -4 taken as 0,
  // 18.75.
  log.Log(-3, 500);
  log.Log(1.0f, 60);
  log.Log(0.05f, 30);
  log.Log(1.0f, 60);
  log.Log(1.0f, 30);
  log.Log(12.5f, -4);
  // The logger is still open here, so its lines must reach the file as they are logged and not
  // only when it closes.
  EXPECT_EQ(Contents(dir.File("a.fps")), "0 , 120\n1 , 90\n0.05 , 30\n1 , 45\n1 , 37.5\n12.5 , 18.75\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.fps"))) << "a second Open keeps the first file";
}

TEST(FpsLoggerTest, AZeroStepLogsTheTopRateAndTheAverageStaysFinite) {
  TempFolder dir;
  FpsLogger log;
  log.Open(dir.File("zero.fps"));
  const double zeroStep = 0.0;
  // Dividing by a zero step gives infinity, which is clamped to 120 before averaging. At 2 seconds
  // there is no restart, so the average starts from 0: (0 + 120) / 2 = 60, then 60, then (60 +
  // 120) / 2 = 90. Unclamped, infinity would stay in the average.
  log.Log(2.0f, static_cast<float>(1.0 / zeroStep));
  log.Log(3.0f, 60);
  log.Log(4.0f, static_cast<float>(1.0 / zeroStep));
  EXPECT_EQ(Contents(dir.File("zero.fps")), "2 , 60\n3 , 60\n4 , 90\n");
  TSpline curve;
  ASSERT_TRUE(ReadFpsLog(dir.File("zero.fps"), curve));
  for (const TVector& p : curve.points) EXPECT_TRUE(std::isfinite(p.y));
}

TEST(FpsLoggerTest, UnwritableLogIsReportedOnceAndDropsItsLines) {
  TempFolder dir;
  FpsLogger log;
  testing::internal::CaptureStderr();
  log.Open(dir.File("missing/folder/2.fps"));
  // This call has no file to write to and must stay silent; the one reported line comes from Open.
  log.Log(1, 60);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing/folder/2.fps: cannot be created (No such file or directory)"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(FpsLoggerTest, ReadBackRepeatsTheLastPointAfterAFinalLineEnd) {
  TempFolder dir;
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::to_string(i) + " , " + std::to_string(30 + i % 7) + "\n";
  WriteText(dir.File("ends.fps"), text);
  TSpline curve;
  ASSERT_TRUE(ReadFpsLog(dir.File("ends.fps"), curve));
  // The 100 lines give 100 points, and the line end after the last one starts another pass that
  // finds nothing and repeats point 99. The text without a final line end below gives exactly two
  // points.
  ASSERT_EQ(curve.count, 101);
  EXPECT_EQ(curve.points[99].x, 99.0f);
  EXPECT_EQ(curve.points[100].y, curve.points[99].y);
  EXPECT_EQ(curve.points[5].y, 35.0f);

  WriteText(dir.File("open.fps"), "1 , 60\n2 , 59.5");
  ASSERT_TRUE(ReadFpsLog(dir.File("open.fps"), curve));
  EXPECT_EQ(curve.count, 2);

  WriteText(dir.File("empty.fps"), "");
  ASSERT_TRUE(ReadFpsLog(dir.File("empty.fps"), curve));
  // Even an empty file runs one pass, which adds a point from the initial zeros.
  ASSERT_EQ(curve.count, 1);
  EXPECT_EQ(curve.points[0].x, 0.0f);
}

struct ReadCase {
  const char* name;
  const char* text;
  std::vector<std::pair<float, float>> points;  // (time, rate) in order
  int reportedLine;                              // 0: the reading ends at the end of the file; -1: no frame
};

class FpsLogReadTest : public testing::TestWithParam<ReadCase> {};

// Any one non-blank character separates the numbers; the pass at which the reading stops still
// appends its point, with the values read on it and the line before's for the reads that failed.
TEST_P(FpsLogReadTest, ReadsFieldByFieldAndKeepsThePointOfTheLastPass) {
  const ReadCase& c = GetParam();
  TempFolder dir;
  WriteText(dir.File("log.fps"), c.text);
  TSpline curve;
  // A point left from earlier use: the reader must clear the curve, or this one would come first
  // in the list.
  curve.AddPoint(TVector(-9, -9, -9));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ReadFpsLog(dir.File("log.fps"), curve));
  const std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::pair<float, float>> points;
  for (int k = 0; k < curve.count; ++k) {
    points.emplace_back(curve.points[k].x, curve.points[k].y);
    EXPECT_EQ(curve.points[k].z, 0.0f);
  }
  EXPECT_EQ(points, c.points);
  if (c.reportedLine == 0) {
    EXPECT_EQ(err, "");
  } else if (c.reportedLine < 0) {
    EXPECT_EQ(err, "Frame-rate log: " + dir.File("log.fps") + ": holds no frames\n");
  } else {
    EXPECT_EQ(err, "Frame-rate log: " + dir.File("log.fps") + ": line " + std::to_string(c.reportedLine) +
                       " does not read as \"time , rate\"; the reading stops there\n");
  }
}

// A failed read keeps the value from before. In "2 , 3 4" the third pass takes 4 as the time,
// finds no separator and adds (4, 3) with the old rate. In "2 , x" the time is new and the rate
// stays 60, and the line after it is not read. Trailing blanks act like a final line end and cause
// a repeated point, while a number that touches the end of the file stops the reading at once.
INSTANTIATE_TEST_SUITE_P(
    Table, FpsLogReadTest,
    testing::Values(
        ReadCase{"WrittenLog", "0 , 120\n1 , 90\n", {{0, 120}, {1, 90}, {1, 90}}, 0},
        ReadCase{"NoFinalLineEnd", "1 , 60\n2 , 59.5", {{1, 60}, {2, 59.5f}}, 0},
        ReadCase{"FinalBlanks", "1 , 60\n2 , 59.5 \t", {{1, 60}, {2, 59.5f}, {2, 59.5f}}, 0},
        ReadCase{"EmptyFile", "", {{0, 0}}, -1},
        ReadCase{"BlanksOnly", " \n\n", {{0, 0}}, -1},
        ReadCase{"AnyCharacterSeparates", "1 ; 60\n2|59\n3 x 58", {{1, 60}, {2, 59}, {3, 58}}, 0},
        ReadCase{"CommaGluedToTheNumbers", "1,60\n2 ,59\n", {{1, 60}, {2, 59}, {2, 59}}, 0},
        ReadCase{"WindowsLineEnds", "1 , 60\r\n2 , 59\r\n", {{1, 60}, {2, 59}, {2, 59}}, 0},
        ReadCase{"ExponentsAndSigns", "1e1 , +6e1\n-2 , 5.5e-1", {{10, 60}, {-2, 0.55f}}, 0},
        ReadCase{"BadRateKeepsTheTime", "1 , 60\n2 , x\n3 , 50\n", {{1, 60}, {2, 60}}, 2},
        ReadCase{"BadTimeKeepsTheLineBefore", "1 , 60\nabc , 3\n", {{1, 60}, {1, 60}}, 2},
        ReadCase{"TruncatedLastLine", "1 , 60\n2 ,", {{1, 60}, {2, 60}}, 2},
        ReadCase{"ThreeNumbersOnALine", "1 , 60\n2 , 3 4\n", {{1, 60}, {2, 3}, {4, 3}}, 2},
        ReadCase{"BadFirstLine", "x , 1\n", {{0, 0}}, 1}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(FpsLoggerTest, ReadBackOfAMissingLogLeavesTheCurveEmpty) {
  TempFolder dir;
  TSpline curve;
  curve.AddPoint(TVector(1, 2, 3));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadFpsLog(dir.File("none.fps"), curve));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("none.fps: cannot be opened (No such file or directory)"), std::string::npos) << err;
  // A failed open still empties the curve, so a caller that ignores the result does not draw the
  // old points.
  EXPECT_EQ(curve.count, 0);
  EXPECT_TRUE(curve.points.empty());
}

// What the writer writes, the reader reads back, line for line.
TEST(FpsLoggerTest, WrittenLogReadsBack) {
  TempFolder dir;
  {
    // The inner block destroys the logger, closing its file before the reader opens it.
    FpsLogger log;
    log.Open(dir.File("round.fps"));
    log.Log(0.0f, 30);
    log.Log(0.5f, 60);
    log.Log(123.25f, 1e-7f);
  }
  TSpline curve;
  ASSERT_TRUE(ReadFpsLog(dir.File("round.fps"), curve));
  // Three lines and the repeated last point. The rates are averages, not the logged values: 30,
  // then (30 + 60) / 2 = 45, then about 22.5 for a rate near zero.
  ASSERT_EQ(curve.count, 4);
  EXPECT_EQ(curve.points[1].y, 45.0f);
  EXPECT_EQ(curve.points[2].x, 123.25f);
  EXPECT_FLOAT_EQ(curve.points[2].y, 22.5f);
  EXPECT_EQ(curve.points[3].x, curve.points[2].x);
}
