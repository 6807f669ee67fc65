/*
 * Round-trips small point clouds through their plain, quantized and text files and compares the
 * arrays in memory, or the bytes written, with numbers worked out by hand. Loading the plain form
 * moves the cloud so that its box is centred on the origin, so expected positions there are the
 * file's numbers less the box centre. The quantized form stores 16-bit words relative to the box
 * instead. The last test gives broken files to all three loaders and expects one line of error and
 * an empty cloud.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "assets/TPointCloud.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::ReadBytes;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;
using oxu::test::WriteText;

namespace {

// Lays out a plain file: a 4-byte count, then all points as x, y, z, value, then all colours as
// three floats, 28 bytes a point in total. The count comes from the points alone, so the caller
// must pass three colour floats for every four point floats.
std::vector<uint8_t> Ascb(const std::vector<float>& points, const std::vector<float>& colours) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(static_cast<int32_t>(points.size() / 4));
  out.WriteArray(points.data(), points.size());
  out.WriteArray(colours.data(), colours.size());
  return out.Bytes();
}

// A quantized file of one point (all words 0) over the box given as min x, y, z, max x, y, z.
std::vector<uint8_t> QuantizedWithBox(const std::vector<float>& box) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(1);
  out.WriteArray(box.data(), box.size());
  // These words fill the one point's 8 bytes, so the length is right at 4 + 24 + 8 = 36 and only
  // the box can get the file refused.
  const uint16_t words[4] = {0, 0, 0, 0};
  out.WriteArray(words, 4);
  return out.Bytes();
}

// Two points from (0, 10, -4) to (2, 30, 4), values 1 and 10.
const std::vector<float> kPoints = {0, 10, -4, 1, 2, 30, 4, 10};
const std::vector<float> kColours = {1, 0, 0, 0, 1, 0};

}  // namespace

TEST(PointCloudTest, AscbRoundTripAndCentring) {
  TempFolder dir;
  const std::string path = dir.File("cloud.ascb");
  WriteBytes(path, Ascb(kPoints, kColours));
  EXPECT_EQ(ReadBytes(path).size(), 4u + 2 * 28);
  TPointCloud cloud;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(cloud.Load(path));
  // The file's box has its centre at (1, 20, 0); the line reports the centre after the move, hence
  // the zeros.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BB Center: " + path + " : 0, 0, 0\n");
  ASSERT_EQ(cloud.count, 2);
  // The centre is subtracted from each position: 0 - 1 = -1 in x and 10 - 20 = -10 in y. The box
  // moves along, so its top in y becomes 30 - 20 = 10.
  EXPECT_EQ(cloud.points[0], -1.0f);
  EXPECT_EQ(cloud.points[1], -10.0f);
  EXPECT_EQ(cloud.points[7], 10.0f) << "values are not moved";
  EXPECT_EQ(cloud.colours[4], 1.0f);
  EXPECT_EQ(cloud.bbMax.y, 10.0f);

  ASSERT_TRUE(cloud.Save(dir.File("again.ascb")));
  TPointCloud again;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(again.Load(dir.File("again.ascb")));
  testing::internal::GetCapturedStdout();
  // The saved cloud is already centred, so loading it again shifts nothing and the floats match
  // exactly.
  EXPECT_EQ(std::vector<float>(again.points.get(), again.points.get() + 8),
            std::vector<float>(cloud.points.get(), cloud.points.get() + 8));
}

TEST(PointCloudTest, QuantizedFormStoresWordsOverTheBox) {
  TempFolder dir;
  TPointCloud cloud;
  cloud.count = 3;
  cloud.points = std::make_unique<float[]>(12);
  const float points[12] = {0, 10, 5, 1, 2, 30, 5, 10, 1, 20, 5, 11};
  std::memcpy(cloud.points.get(), points, sizeof points);
  // With the arrays filled by hand, the box must be set by hand too, since the coordinate words
  // are fractions of its extent.
  cloud.bbMin = TVector(0, 10, 5);
  cloud.bbMax = TVector(2, 30, 5);  // z has no extent
  testing::internal::CaptureStdout();
  ASSERT_TRUE(cloud.SaveCompressed(dir.File("c.ascb")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "exp: 0\n");
  const std::vector<uint8_t> bytes = ReadBytes(dir.File("c.ascbcomp"));
  // The header is the 4-byte count and six box floats, 28 bytes; each point then takes four 16-bit
  // words.
  ASSERT_EQ(bytes.size(), 28u + 3 * 8);
  uint16_t words[12];
  std::memcpy(words, bytes.data() + 28, sizeof words);
  // A coordinate is stored as (x - min) / extent * 65535, cut to a whole number, so the middle of
  // the box gives 32767 from 32767.5. The value uses a fixed range of 0 to 10 instead: 1 gives
  // 6553, 10 gives 65535, and 11 gives 72088, of which only the low 16 bits, 6552, are kept. The
  // axis without extent stores 0.
  EXPECT_EQ(std::vector<uint16_t>(words, words + 12),
            (std::vector<uint16_t>{0, 0, 0, 6553, 65535, 65535, 0, 65535, 32767, 32767, 0, static_cast<uint16_t>(72088)}));

  TPointCloud read;
  ASSERT_TRUE(read.LoadCompressed(dir.File("c.ascb")));
  ASSERT_EQ(read.count, 3);
  EXPECT_EQ(read.points[4], 2.0f);
  EXPECT_EQ(read.points[6], 5.0f) << "a flat axis restores the box minimum";
  EXPECT_EQ(read.points[7], 10.0f) << "a value of 10 survives";
  EXPECT_NE(read.points[11], 11.0f) << "a value above 10 keeps only the low 16 bits of its word";
  EXPECT_EQ(read.bbMax.y, 30.0f);
  EXPECT_FALSE(read.colours);
}

TEST(PointCloudTest, TextListSwapsYAndZAndScales) {
  TempFolder dir;
  WriteText(dir.File("p.txt"), "2\n1 2 3 600\n-1 0 0 0\n");
  TPointCloud cloud;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(cloud.LoadText(dir.File("p.txt")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Index : 0/2\n");
  // The file's y and z change places, coordinates are multiplied by 10 and the value is divided by
  // 600, so 1 2 3 600 becomes 10, 30, 20, 1.
  EXPECT_EQ(std::vector<float>(cloud.points.get(), cloud.points.get() + 4), (std::vector<float>{10, 30, 20, 1}));
  EXPECT_EQ(cloud.bbMin.x, -1.0f);
  // The box follows the exchange of axes but not the factor of 10: the largest y is the file's
  // third number, 3, not 30.
  EXPECT_EQ(cloud.bbMax.y, 3.0f) << "the box bounds the numbers as read";
}

TEST(PointCloudTest, CropKeepsPointsStrictlyInside) {
  TempFolder dir;
  WriteBytes(dir.File("in.ascb"), Ascb({0, 0, 0, 1, 1, 1, 1, 2, 5, 5, 5, 3}, {1, 1, 1, 2, 2, 2, 3, 3, 3}));
  TPointCloud cloud;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(cloud.Load(dir.File("in.ascb")));
  testing::internal::GetCapturedStdout();
  // After centring the points are at -2.5, -1.5 and 2.5 on every axis; -2.5 lies on the box face.
  ASSERT_TRUE(cloud.CropAndSave(TVector(-2.5f, -2.5f, -2.5f), TVector(3, 3, 3), dir.File("out.ascb")));
  const std::vector<uint8_t> bytes = ReadBytes(dir.File("out.ascb"));
  ASSERT_EQ(bytes.size(), 4u + 2 * 28);
  float first[4], colour[3];
  std::memcpy(first, bytes.data() + 4, sizeof first);
  // The colours begin after the two kept points of 16 bytes each. Reading 2 here, next to a point
  // value of 2, shows that a dropped point takes its colour with it.
  std::memcpy(colour, bytes.data() + 4 + 2 * 16, sizeof colour);
  EXPECT_EQ(first[0], -1.5f);
  EXPECT_EQ(first[3], 2.0f);
  EXPECT_EQ(colour[0], 2.0f);
  EXPECT_EQ(cloud.count, 3) << "the cloud itself is unchanged";
}

TEST(PointCloudTest, BadFilesLeaveAnEmptyCloud) {
  TempFolder dir;
  const std::vector<uint8_t> good = Ascb(kPoints, kColours);
  std::vector<uint8_t> huge = good;
  // At 28 bytes a point this count needs 7 * 2^32 bytes, which wraps to exactly 0 in 32 bits, so
  // the length check has to be done in a wider type.
  const int32_t manyPoints = 1 << 30;
  std::memcpy(huge.data(), &manyPoints, 4);
  std::vector<uint8_t> negative = good;
  const int32_t minusOne = -1;
  std::memcpy(negative.data(), &minusOne, 4);
  // Each reason is the start of the text expected after the file name. The "wide" box has finite
  // corners, but its x extent of 6e38 exceeds the largest float, about 3.4e38, so checking the
  // corners alone would let it through.
  const struct {
    const char* file;
    std::vector<uint8_t> bytes;
    bool text;
    bool compressed;
    const char* reason;
  } cases[] = {
      {"short.ascb", {1, 0}, false, false, "shorter than its 4-byte point count"},
      {"cut.ascb", std::vector<uint8_t>(good.begin(), good.end() - 1), false, false, "2 points need 56 bytes, the file has 55"},
      {"huge.ascb", huge, false, false, "1073741824 points need"},
      {"negative.ascb", negative, false, false, "negative point count -1"},
      {"c.ascbcomp", std::vector<uint8_t>(20, 0), false, true, "shorter than the 28-byte header"},
      {"d.ascbcomp", [] {
         // The payload has room for one point of 8 bytes while the count, whose low byte comes
         // first, says 2.
         std::vector<uint8_t> b(28 + 8, 0);
         b[0] = 2;
         return b;
       }(), false, true, "2 points need 16 bytes, the file has 8"},
      {"nan.ascbcomp", QuantizedWithBox({0, std::nanf(""), 0, 1, 1, 1}), false, true,
       "its box (0, nan, 0) to (1, 1, 1) is not finite"},
      {"inf.ascbcomp", QuantizedWithBox({0, 0, 0, 1, 1, -INFINITY}), false, true, "its box (0, 0, 0) to (1, 1, -inf) is not finite"},
      {"wide.ascbcomp", QuantizedWithBox({-3e38f, 0, 0, 3e38f, 1, 1}), false, true,
       "its box (-3e+38, 0, 0) to (3e+38, 1, 1) is not finite"},
      {"t1.txt", {'x'}, true, false, "no point count"},
      {"t2.txt", {'2', '\n', '1', ' ', '2', ' ', '3', ' ', '4', '\n', '1', ' ', 'y', ' ', '0', ' ', '0', '\n'}, true, false,
       "point 1 of 2 is missing or malformed"},
      {"t3.txt", {'9', '9', '9', '9', '9', '9', '9', '\n'}, true, false, "point count 9999999 does not fit"},
  };
  for (const auto& c : cases) {
    WriteBytes(dir.File(c.file), c.bytes);
    TPointCloud cloud;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    bool ok;
    if (c.text) {
      ok = cloud.LoadText(dir.File(c.file));
    } else if (c.compressed) {
      std::string base = dir.File(c.file);
      // LoadCompressed adds "comp" to the name it is given, so those four letters are cut off here
      // to make it open the file just written.
      ok = cloud.LoadCompressed(base.substr(0, base.size() - 4));
    } else {
      ok = cloud.Load(dir.File(c.file));
    }
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok) << c.file;
    // One newline means one line of error: a loader must stop at the first fault and not report it
    // again further up.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(dir.File(c.file) + ": " + c.reason), std::string::npos) << err;
    EXPECT_EQ(cloud.count, 0);
    EXPECT_FALSE(cloud.points);
  }
  TPointCloud missing;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.Load(dir.File("none.ascb")));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.ascb: cannot be opened (No such file or directory)"), std::string::npos);
}
