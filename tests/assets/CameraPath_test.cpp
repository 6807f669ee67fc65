#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/CameraPath.h"
#include "math/TSpline.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::TempFolder;
using oxu::test::WriteBytes;

namespace {

// m records: x = i, y = 2i, z = -i, channel 1 = i / 2 + a wobble, channel 2 = 3i.
std::vector<uint8_t> Records(int m) {
  oxu::BinaryWriter out;
  for (int i = 0; i < m; ++i) {
    out.Write(static_cast<float>(i));
    out.Write(static_cast<float>(2 * i));
    out.Write(static_cast<float>(-i));
    out.Write(i * 0.5 + (i % 2 ? 0.25 : -0.25));
    out.Write(3.0 * i);
  }
  return out.Bytes();
}

bool LoadRecords(CameraPath& path, const TempFolder& dir, int m) {
  const std::string file = dir.File("try1.sav");
  WriteBytes(file, Records(m));
  return path.Load(file.c_str());
}

void ExpectCurvesHold(const CameraPath& path, int n) {
  for (const TSpline* curve : {&path.positionCurve, &path.channel1Curve, &path.channel2Curve}) {
    EXPECT_EQ(curve->count, n);
    EXPECT_EQ(curve->points.size(), static_cast<size_t>(n));
    EXPECT_FALSE(curve->closed);
  }
  ASSERT_EQ(path.channel1.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(std::isfinite(path.channel1[static_cast<size_t>(i)]) && std::isfinite(path.channel2[static_cast<size_t>(i)])) << i;
  }
}

}  // namespace

// 100 records whose positions and both channels are far from straight: x = i, y and channel 2 wave
// with a period of 24 records, z and channel 1 zigzag from record to record.
std::vector<uint8_t> WavyRecords() {
  oxu::BinaryWriter out;
  for (int i = 0; i < 100; ++i) {
    out.Write(static_cast<float>(i));
    out.Write(static_cast<float>(8 * std::sin(i * 0.2618)));
    out.Write(i % 2 ? 1.5f : -1.5f);
    out.Write(i * 0.5 + (i % 2 ? 2.0 : -2.0));
    out.Write(3.0 * i + 12 * std::sin(i * 0.2618));
  }
  return out.Bytes();
}

// The points through an open curve reduced to trunc(n / divisor) points and resampled back to n,
// as the load fits each channel; divisor 0: the points as they are.
std::vector<TVector> Fitted(const std::vector<TVector>& points, double divisor) {
  TSpline curve;
  curve.SetClosed(false);
  for (const TVector& p : points) curve.AddPoint(p);
  const int n = static_cast<int>(points.size());
  if (divisor > 0) {
    curve.Resample(static_cast<int>(n / divisor), 3);
    curve.Resample(n, 3);
  }
  return std::vector<TVector>(curve.points.begin(), curve.points.begin() + curve.count);
}

float LargestDistance(const std::vector<TVector>& a, const std::vector<TVector>& b) {
  if (a.size() != b.size()) return INFINITY;
  float largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, (a[i] - b[i]).Length());
  return largest;
}

// The loaded records of one channel before its smoothing: the 101st repeats the 100th, and the last
// six are blended towards the first.
std::vector<TVector> ChannelBeforeSmoothing(const std::vector<uint8_t>& bytes, size_t offset) {
  std::vector<double> v;
  for (size_t r = 0; r < bytes.size() / 28; ++r) {
    double value;
    std::memcpy(&value, bytes.data() + 28 * r + offset, sizeof value);
    v.push_back(value);
  }
  v.push_back(v.back());
  const size_t s = v.size() - 6;
  const double start = v[s];
  for (int k = 0; k < 6; ++k) v[s + static_cast<size_t>(k)] = start + (v[0] - start) * (k / 6.0);
  std::vector<TVector> points;
  for (size_t i = 0; i < v.size(); ++i) points.emplace_back(static_cast<float>(i), static_cast<float>(v[i]), 0.0f);
  return points;
}

TEST(CameraPathTest, RecordsAreRepeatedClosedIntoALoopAndSmoothed) {
  TempFolder dir;
  CameraPath path;
  ASSERT_TRUE(LoadRecords(path, dir, 100));
  ASSERT_EQ(path.positions.size(), 101u);
  ExpectCurvesHold(path, 101);
  EXPECT_EQ(path.positions[94].x, 94.0f);
  EXPECT_EQ(path.positions[95].x, 95.0f) << "record s is unchanged";
  EXPECT_EQ(path.positions[98].x, static_cast<float>(95 + (0 - 95) * (3 / 6.0)));
  EXPECT_EQ(path.positions[100].x, static_cast<float>(95 + (0 - 95) * (5 / 6.0)));
  EXPECT_EQ(path.positions[100].y, static_cast<float>(190 + (0 - 190) * (5 / 6.0)));
  // The records' wobble of +-0.25 in channel 1 (second differences of +-1) is smoothed away.
  double roughest = 0;
  for (size_t i = 10; i < 80; ++i) {
    roughest = std::max(roughest, std::fabs(path.channel1[i + 1] - 2 * path.channel1[i] + path.channel1[i - 1]));
  }
  EXPECT_LT(roughest, 0.5);
  // The curves start at the first record.
  EXPECT_NEAR(path.positionCurve.points[0].y, 0.0f, 1e-4);
}

TEST(CameraPathTest, EachChannelIsSmoothedThroughItsOwnShareOfThePoints) {
  const std::vector<uint8_t> bytes = WavyRecords();
  TempFolder dir;
  const std::string file = dir.File("try1.sav");
  WriteBytes(file, bytes);
  CameraPath path;
  ASSERT_TRUE(path.Load(file.c_str()));
  ASSERT_EQ(path.positions.size(), 101u);
  ExpectCurvesHold(path, 101);

  // Positions through n / 5 points, channel 2 through n / 20, channel 1 through n / 10. Each fit is
  // told apart from the other divisors and from no smoothing by far more than the tolerance.
  // The channel arrays as smoothed in place, set beside their curves' x to compare the y alone.
  std::vector<TVector> channel1, channel2;
  for (size_t i = 0; i < 101; ++i) {
    channel1.emplace_back(path.channel1Curve.points[i].x, static_cast<float>(path.channel1[i]), 0.0f);
    channel2.emplace_back(path.channel2Curve.points[i].x, static_cast<float>(path.channel2[i]), 0.0f);
  }
  const struct {
    const char* name;
    std::vector<TVector> input;
    double divisor;
    const TSpline* curve;
    const std::vector<TVector>* written;  // the channel array as smoothed in place
  } channels[] = {
      {"positions", path.positions, 5, &path.positionCurve, nullptr},
      {"channel 2", ChannelBeforeSmoothing(bytes, 20), 20, &path.channel2Curve, &channel2},
      {"channel 1", ChannelBeforeSmoothing(bytes, 12), 10, &path.channel1Curve, &channel1},
  };
  for (const auto& c : channels) {
    SCOPED_TRACE(c.name);
    const std::vector<TVector> expected = Fitted(c.input, c.divisor);
    const std::vector<TVector> curve(c.curve->points.begin(), c.curve->points.begin() + c.curve->count);
    EXPECT_LT(LargestDistance(curve, expected), 1e-3f);
    if (c.written != nullptr) {
      EXPECT_LT(LargestDistance(*c.written, expected), 1e-3f);
    }
    for (double other : {0.0, 5.0, 10.0, 20.0}) {
      if (other != c.divisor) {
        EXPECT_GT(LargestDistance(expected, Fitted(c.input, other)), 0.5f) << "divisor " << other;
      }
    }
  }
}

TEST(CameraPathTest, FiveRecordsCloseOntoTheFirst) {
  TempFolder dir;
  CameraPath path;
  ASSERT_TRUE(LoadRecords(path, dir, 5));
  ASSERT_EQ(path.positions.size(), 6u);
  for (const TVector& p : path.positions) EXPECT_EQ(p.x, 0.0f);
  ExpectCurvesHold(path, 6);
}

TEST(CameraPathTest, PathsTooShortForTheSmoothingStillHoldEveryRecord) {
  // 11 records: all three reductions fall below 4 points; 51: only channel 2's (51 / 20 = 2) does.
  for (int m : {1, 2, 3, 10, 50, 78, 79}) {
    TempFolder dir;
    CameraPath path;
    ASSERT_TRUE(LoadRecords(path, dir, m)) << m;
    ExpectCurvesHold(path, m + 1);
  }
  TempFolder dir;
  CameraPath path;
  ASSERT_TRUE(LoadRecords(path, dir, 10));
  EXPECT_EQ(path.channel2[3], 9.0) << "an unsmoothed channel keeps its records";
  EXPECT_EQ(path.positionCurve.points[4].x, 4.0f);
}

TEST(CameraPathTest, EmptyFileGivesOneRecordOfZeros) {
  TempFolder dir;
  CameraPath path;
  ASSERT_TRUE(LoadRecords(path, dir, 0));
  ASSERT_EQ(path.positions.size(), 1u);
  EXPECT_EQ(path.positions[0].x, 0.0f);
  EXPECT_EQ(path.channel1[0], 0.0);
  ExpectCurvesHold(path, 1);
}

TEST(CameraPathTest, SaveThenLoadAddsTheRepeatedRecord) {
  TempFolder dir;
  CameraPath path;
  ASSERT_TRUE(LoadRecords(path, dir, 100));
  const std::string file = dir.File("saved.sav");
  ASSERT_TRUE(path.Save(file.c_str()));
  EXPECT_EQ(oxu::test::ReadBytes(file).size(), 101u * 28);
  CameraPath again;
  ASSERT_TRUE(again.Load(file.c_str()));
  EXPECT_EQ(again.positions.size(), 102u);
  EXPECT_EQ(again.positions[0].y, path.positions[0].y);
}

TEST(CameraPathTest, BadAndMissingFilesAreReported) {
  TempFolder dir;
  CameraPath path;
  ASSERT_TRUE(LoadRecords(path, dir, 100));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(path.Load(dir.File("none.sav").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.sav: cannot be opened (No such file or directory)"), std::string::npos);
  EXPECT_EQ(path.positions.size(), 101u) << "a missing file leaves the path unchanged";

  std::vector<uint8_t> partial = Records(3);
  partial.resize(partial.size() - 5);
  WriteBytes(dir.File("cut.sav"), partial);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(path.Load(dir.File("cut.sav").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cut.sav: 79 bytes are not whole 28-byte records"), std::string::npos);
  EXPECT_TRUE(path.positions.empty());
  EXPECT_EQ(path.positionCurve.count, 0);

  WriteBytes(dir.File("long.sav"), std::vector<uint8_t>(28u * 40000, 0));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(path.Load(dir.File("long.sav").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("40000 records, more than"), std::string::npos);
}

TEST(CameraPathTest, ARecordWithAValueThatIsNotFiniteRefusesTheFile) {
  // Byte offsets of the five fields in a record, and the values that are refused there.
  struct Case {
    int record;
    size_t field;  // 0, 4, 8: x, y, z (float); 12, 20: the two channels (double)
    double value;
  };
  const double nan = std::nan(""), inf = HUGE_VAL;
  const Case cases[] = {{0, 0, nan}, {41, 4, -inf}, {99, 8, inf}, {7, 12, nan}, {63, 20, -inf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.record << " field " << c.field);
    std::vector<uint8_t> bytes = Records(100);
    uint8_t* at = bytes.data() + 28 * c.record + c.field;
    if (c.field < 12) {
      const float f = static_cast<float>(c.value);
      std::memcpy(at, &f, sizeof f);
    } else {
      std::memcpy(at, &c.value, sizeof c.value);
    }
    TempFolder dir;
    const std::string file = dir.File("try1.sav");
    WriteBytes(file, bytes);
    CameraPath path;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(path.Load(file.c_str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Camera path: " + file + ": record " + std::to_string(c.record) + " holds a value that is not finite"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // What a scene holds after a missing file: no records and empty curves.
    EXPECT_TRUE(path.positions.empty());
    EXPECT_TRUE(path.channel1.empty());
    EXPECT_TRUE(path.channel2.empty());
    for (const TSpline* curve : {&path.positionCurve, &path.channel1Curve, &path.channel2Curve}) EXPECT_EQ(curve->count, 0);
  }
}
