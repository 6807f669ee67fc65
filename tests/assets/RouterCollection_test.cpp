#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "assets/RouterCollection.h"
#include "platform/Paths.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::WriteBytes;

namespace {

// The collection folder of the runtime tree, and a number no other test process uses.
class RouterCollectionTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(oxu::ResolvePath("c://plyexports//"));
    number_ = 50000 + static_cast<int>(::getpid() % 40000);
  }
  void TearDown() override { std::filesystem::remove(oxu::ResolvePath(RouterCollection::FileName(number_))); }
  std::string File() const { return oxu::ResolvePath(RouterCollection::FileName(number_)); }
  int number_ = 0;
};

// A router of n points whose path runs round the unit circle with every second point pushed out
// to radius 1.3 and the others in to 0.7 (a zigzag that smoothing removes), and whose value curve
// is the same zigzag scaled by 10 (kept, since values are only respaced).
std::vector<TVector> Zigzag(int n, float scale) {
  std::vector<TVector> points;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    const float r = scale * (i % 2 ? 1.3f : 0.7f);
    points.emplace_back(r * std::cos(a), r * std::sin(a), 0);
  }
  return points;
}

void AppendRouter(oxu::BinaryWriter& out, int n) {
  out.Write<int32_t>(n);
  for (const std::vector<TVector>& curve : {Zigzag(n, 1), Zigzag(n, 10)}) {
    for (const TVector& p : curve) out.WriteArray(&p.x, 3);
  }
}

// The largest second difference |p[i+1] - 2 p[i] + p[i-1]| round a closed curve: about 1.2 for
// the zigzag as written, a few hundredths once it is smooth.
float Roughness(const TSpline& curve) {
  float largest = 0;
  const int n = curve.count;
  for (int i = 0; i < n; ++i) {
    const TVector& a = curve.points[static_cast<size_t>((i + n - 1) % n)];
    const TVector& b = curve.points[static_cast<size_t>(i)];
    const TVector& c = curve.points[static_cast<size_t>((i + 1) % n)];
    largest = std::max(largest, (c - b * 2.0f + a).Length());
  }
  return largest;
}

}  // namespace

TEST_F(RouterCollectionTest, FileNamesCarryFiveDigits) {
  EXPECT_EQ(RouterCollection::FileName(7), "c://plyexports//RouterCollection_00007.bin");
}

TEST_F(RouterCollectionTest, RoutersAreReadSmoothedAndWrittenBack) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(2);
  AppendRouter(out, 100);
  AppendRouter(out, 3);
  WriteBytes(File(), out.Bytes());
  RouterCollection routers;
  ASSERT_TRUE(routers.Load(number_));
  ASSERT_EQ(routers.pathCurves.size(), 2u);
  const TSpline& path = routers.pathCurves[0];
  const TSpline& values = routers.valueCurves[0];
  ASSERT_EQ(path.count, 100);
  ASSERT_EQ(values.count, 100);
  EXPECT_TRUE(path.closed);
  EXPECT_TRUE(values.closed);
  // The path went through 10 points and back: the zigzag is gone.
  EXPECT_LT(Roughness(path), 0.1f);
  // The value curve is respaced only: its points still swing in and out (ten times the zigzag).
  EXPECT_GT(Roughness(values), 5.0f);
  // ... at equal arc length along the closed curve.
  float shortest = 1e9f, longest = 0;
  for (int i = 0; i < values.count; ++i) {
    const TVector d = values.points[static_cast<size_t>((i + 1) % values.count)] - values.points[static_cast<size_t>(i)];
    const float step = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    shortest = std::min(shortest, step);
    longest = std::max(longest, step);
  }
  EXPECT_LT(longest - shortest, 0.05f * longest);
  EXPECT_EQ(routers.pathCurves[1].count, 3) << "fewer than 4 points stay as read";
  EXPECT_EQ(routers.pathCurves[1].points[1].x, Zigzag(3, 1)[1].x);

  ASSERT_TRUE(routers.Save(number_));
  EXPECT_EQ(oxu::test::ReadBytes(File()).size(), 4u + (4 + 100 * 24) + (4 + 3 * 24));
  RouterCollection again;
  ASSERT_TRUE(again.Load(number_));
  EXPECT_EQ(again.pathCurves.size(), 2u);
}

TEST_F(RouterCollectionTest, PathsOfFourToThirtyNinePointsEndWithATenthOfThem) {
  // The first resample reduces to n / 10 points; below 4 the second finds too few to work on.
  const struct {
    int points;
    int pathCount;
  } cases[] = {{3, 3}, {4, 0}, {9, 0}, {10, 1}, {25, 2}, {39, 3}, {40, 40}};
  oxu::BinaryWriter out;
  out.Write<int32_t>(static_cast<int32_t>(std::size(cases)));
  for (const auto& c : cases) AppendRouter(out, c.points);
  WriteBytes(File(), out.Bytes());
  RouterCollection routers;
  ASSERT_TRUE(routers.Load(number_));
  ASSERT_EQ(routers.pathCurves.size(), std::size(cases));
  for (size_t r = 0; r < std::size(cases); ++r) {
    SCOPED_TRACE(testing::Message() << cases[r].points << " points");
    EXPECT_EQ(routers.pathCurves[r].count, cases[r].pathCount);
    EXPECT_EQ(routers.valueCurves[r].count, cases[r].points) << "the value curve keeps every point";
  }
}

TEST_F(RouterCollectionTest, EmptyMissingAndBadFiles) {
  RouterCollection routers;
  oxu::BinaryWriter none;
  none.Write<int32_t>(0);
  WriteBytes(File(), none.Bytes());
  ASSERT_TRUE(routers.Load(number_));
  EXPECT_TRUE(routers.pathCurves.empty());

  std::filesystem::remove(File());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(routers.Load(number_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(RouterCollection::FileName(number_) + ": cannot be opened (No such file or directory)"),
            std::string::npos);

  oxu::BinaryWriter good;
  good.Write<int32_t>(1);
  AppendRouter(good, 20);
  const std::vector<uint8_t> bytes = good.Bytes();
  auto with = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> b = bytes;
    std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  const struct {
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {{{1, 2}, "shorter than its 4-byte router count"},
               {with(0, 1000000), "router count 1000000 does not fit"},
               {with(0, -2), "router count -2"},
               {with(0, 2), "router 1: file ends"},
               {with(4, 21), "router 0: 21 points do not fit the 480 bytes left"},
               {with(4, -1), "router 0: -1 points"},
               {std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "router 0: 20 points do not fit"}};
  for (const auto& c : cases) {
    RouterCollection r;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.LoadBytes(c.bytes.data(), c.bytes.size(), "routers.bin"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("routers.bin: ") + c.reason), std::string::npos) << err;
    EXPECT_TRUE(r.pathCurves.empty() && r.valueCurves.empty());
  }
}
