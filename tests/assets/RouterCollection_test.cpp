#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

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

// A router whose path is a circle of n points and whose values rise along it.
void AppendRouter(oxu::BinaryWriter& out, int n) {
  out.Write<int32_t>(n);
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    const float p[3] = {std::cos(a), std::sin(a), 0};
    out.WriteArray(p, 3);
  }
  for (int i = 0; i < n; ++i) {
    const float v[3] = {static_cast<float>(i) / static_cast<float>(n), 0, 0};
    out.WriteArray(v, 3);
  }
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
  EXPECT_EQ(routers.pathCurves[0].count, 100);
  EXPECT_EQ(routers.valueCurves[0].count, 100);
  EXPECT_TRUE(routers.pathCurves[0].closed);
  // The smoothed circle stays near the unit circle.
  const TVector p = routers.pathCurves[0].points[37];
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, 0.05f);
  EXPECT_EQ(routers.pathCurves[1].count, 3) << "fewer than 4 points stay as read";

  ASSERT_TRUE(routers.Save(number_));
  EXPECT_EQ(oxu::test::ReadBytes(File()).size(), 4u + (4 + 100 * 24) + (4 + 3 * 24));
  RouterCollection again;
  ASSERT_TRUE(again.Load(number_));
  EXPECT_EQ(again.pathCurves.size(), 2u);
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
  EXPECT_NE(testing::internal::GetCapturedStderr().find(RouterCollection::FileName(number_) + ": cannot be opened"),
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
