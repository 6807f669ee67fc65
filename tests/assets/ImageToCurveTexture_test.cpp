/*
 * Tests how a picture's dark areas become a square float texture: outlines are traced into curves,
 * scaled to coordinates centred on the picture, and laid along the texture's rows, one curve to a
 * band of rows. Most tests draw a simple shape, write it to a temporary folder and inspect the
 * built buffer, or call the contour finders directly on a thresholded image. Where random numbers
 * could matter, the generator is seeded before each build so that results can be compared. The
 * last test uploads the texture and needs a GL context.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "assets/ImageToCurveTexture.h"
#include "platform/Random.h"
#include "tests/assets/AssetTestFiles.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/GLTestContext.h"

using oxu::test::TempFolder;
using oxu::test::WriteText;

namespace {

// The extension picks the codec. The tests use PNG, which is lossless, so the traced pixels are
// those drawn. Returning the path lets the call sit inside another one.
std::string WriteImage(const TempFolder& dir, const std::string& name, const cv::Mat& image) {
  const std::string path = dir.File(name);
  cv::imwrite(path, image);
  return path;
}

// Black on white, because the dark area is what gets traced. The contour finders want the
// opposite, bright on black, so tests that call them directly invert the picture first.
cv::Mat Disc(int width, int height, int radius) {
  cv::Mat image(height, width, CV_8UC1, cv::Scalar(255));
  cv::circle(image, cv::Point(width / 2, height / 2), radius, cv::Scalar(0), cv::FILLED);
  return image;
}

// The buffer is row after row with three floats per texel. The result points into the buffer and
// stays valid only until that is resized or rebuilt.
const float* Texel(const std::vector<float>& buffer, int row, int column) {
  return &buffer[3 * (static_cast<size_t>(row) * kCurveTextureSize + static_cast<size_t>(column))];
}

}  // namespace

TEST(CurveTextureTest, ADiscFillsEveryRowWithItsOutline) {
  TempFolder dir;
  const std::string path = WriteImage(dir, "disc.png", Disc(200, 100, 30));
  std::vector<float> buffer;
  ASSERT_TRUE(BuildCurveTextureData(path, false, buffer));
  ASSERT_EQ(buffer.size(), 3u * 1600 * 1600);
  for (int k : {0, 95, 800, 1599}) {
    // With a single curve the whole height is one band, so the first and last rows hold the same
    // points. The columns tried include both ends, to catch a row that is filled only in part.
    EXPECT_EQ(Texel(buffer, 0, k)[0], Texel(buffer, 1599, k)[0]) << k;
    EXPECT_EQ(Texel(buffer, 0, k)[2], 0.0f);
  }
  // The disc spans x in [70, 130] of 200 and y in [20, 80] of 100: with aspect 2 the texels lie within
  // x of about +-0.6 and y of about +-0.6.
  float maxX = 0, maxY = 0;
  for (int k = 0; k < 1600; ++k) {
    maxX = std::max(maxX, std::fabs(Texel(buffer, 700, k)[0]));
    maxY = std::max(maxY, std::fabs(Texel(buffer, 700, k)[1]));
  }
  // One pixel is 0.02 in either direction here, so the tolerance allows about a pixel and a half
  // for where the outline runs.
  EXPECT_NEAR(maxX, 0.6f, 0.03f);
  EXPECT_NEAR(maxY, 0.6f, 0.03f);

  std::vector<TSpline> curves;
  cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
  // The inverted threshold turns the dark disc into 255 and the white surroundings into 0, the
  // foreground the finders trace.
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY_INV);
  ExtractContoursToCurves(nullptr, grey, curves, 0);
  EXPECT_EQ(curves.size(), 1u);
  curves.clear();
  ExtractContours(nullptr, grey, curves, 1);
  ASSERT_EQ(curves.size(), 1u);
  // These points are not scaled or flipped: centre row 50 minus radius 30 is 20, counted from the
  // top.
  EXPECT_EQ(curves[0].points[0].y, 20.0f) << "pixel coordinates, top of the disc first";
}

// Three discs far apart in a 300 x 100 picture (aspect 3) give three curves, each in a band of
// about 1600 / 3 rows, the last curve the finder returns in row 0. A row's curve is told by where its
// points lie: around the texel (3 (cx - 150) / 150, (50 - cy) / 50) of its disc's centre (cx, cy).
TEST(CurveTextureTest, EachCurveFillsItsOwnBandOfRowsLastCurveFirst) {
  struct DiscAt {
    int cx, cy, radius;
  };
  // The discs cover x from 35 to 65, 130 to 170 and 240 to 260. These ranges do not overlap, so
  // one point of an outline is enough to tell which disc it belongs to.
  const DiscAt discs[] = {{50, 30, 15}, {150, 70, 20}, {250, 40, 10}};
  cv::Mat picture(100, 300, CV_8UC1, cv::Scalar(255));
  for (const DiscAt& d : discs) cv::circle(picture, cv::Point(d.cx, d.cy), d.radius, cv::Scalar(0), cv::FILLED);
  TempFolder dir;
  const std::string path = WriteImage(dir, "discs.png", picture);

  // The finder's order of the three outlines, as disc numbers.
  cv::Mat foreground;
  cv::threshold(picture, foreground, 128, 255, cv::THRESH_BINARY_INV);
  std::vector<TSpline> outlines;
  ExtractContours(nullptr, foreground, outlines, 0);
  ASSERT_EQ(outlines.size(), 3u);
  std::vector<int> order;
  for (const TSpline& outline : outlines) {
    const int x = static_cast<int>(outline.points[0].x);
    for (int d = 0; d < 3; ++d) {
      if (std::abs(x - discs[d].cx) <= discs[d].radius) order.push_back(d);
    }
  }
  // Guards the lookups below: each outline must have matched exactly one disc, or the indices into
  // the order would not line up with the curves.
  ASSERT_EQ(order.size(), 3u);

  std::vector<float> buffer;
  ASSERT_TRUE(BuildCurveTextureData(path, false, buffer));
  // Row j shows curve 2 - trunc(3 j / 1600): rows 0-533, 534-1066 and 1067-1599.
  for (const auto& [row, curve] : {std::pair{0, 2}, std::pair{533, 2}, std::pair{534, 1}, std::pair{1066, 1},
                                   std::pair{1067, 0}, std::pair{1599, 0}}) {
    // Averaging the points along a closed, evenly sampled circle gives its centre wherever the
    // outline starts. The rows tested are the two edges of each band: 3 * 533 / 1600 is still
    // below 1, while 3 * 534 / 1600 is above it.
    double sumX = 0, sumY = 0;
    for (int k = 0; k < kCurveTextureSize; ++k) {
      sumX += Texel(buffer, row, k)[0];
      sumY += Texel(buffer, row, k)[1];
    }
    // The expected centres are (-2, 0.4), (0, -0.4) and (2, 0.2), far enough apart that a wrong
    // band cannot pass within 0.05.
    const DiscAt& disc = discs[order[static_cast<size_t>(curve)]];
    EXPECT_NEAR(sumX / kCurveTextureSize, 3.0 * (disc.cx - 150) / 150.0, 0.05) << "row " << row;
    EXPECT_NEAR(sumY / kCurveTextureSize, (50.0 - disc.cy) / 50.0, 0.05) << "row " << row;
  }
}

// An orientation tag of a JPEG does not turn the picture before it is traced.
TEST(CurveTextureTest, OrientationTagOfAJpegIsNotApplied) {
  cv::Mat picture(20, 40, CV_8UC1, cv::Scalar(255));
  // The disc is off centre in a picture that is not square, so a quarter turn would change both
  // the outline's position and the aspect.
  cv::circle(picture, cv::Point(12, 8), 5, cv::Scalar(0), cv::FILLED);
  std::vector<uchar> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
  const std::string bytes(jpeg.begin(), jpeg.end());
  TempFolder dir;
  const std::string plain = dir.File("plain.jpg");
  const std::string turned = dir.File("turned.jpg");
  WriteText(plain, bytes);
  // Orientation 6 asks a viewer for a quarter turn. The pixel data is the same in both files, so
  // any difference in the buffers must come from the tag being applied.
  WriteText(turned, oxu::test::WithExifOrientation(bytes, 6));
  std::vector<float> fromPlain, fromTurned;
  oxu::SeedRandom(5);
  ASSERT_TRUE(BuildCurveTextureData(plain, false, fromPlain));
  // Seeding again gives the second build the same random sequence, so the buffers can be compared
  // exactly.
  oxu::SeedRandom(5);
  ASSERT_TRUE(BuildCurveTextureData(turned, false, fromTurned));
  EXPECT_TRUE(fromPlain == fromTurned);
}

TEST(CurveTextureTest, StripesTurnADiscIntoRingsOfTwoContoursEach) {
  TempFolder dir;
  cv::Mat grey = cv::imread(WriteImage(dir, "disc.png", Disc(120, 120, 40)), cv::IMREAD_GRAYSCALE);
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY_INV);
  cv::Mat distance;
  // Gives each disc pixel its distance to the nearest background pixel. The background itself gets
  // 0, whose sine is not negative, so it stays black in the next step.
  cv::distanceTransform(grey, distance, cv::DIST_L2, 3);
  for (int y = 0; y < grey.rows; ++y) {
    // The sine of twice the distance is negative for half of each period of pi, so rings repeat
    // about every 3.14 pixels inwards. A radius of 40 gives around 12 rings, each with an outer
    // and an inner contour.
    for (int x = 0; x < grey.cols; ++x) grey.at<uint8_t>(y, x) = std::sin(2 * distance.at<float>(y, x)) < 0 ? 255 : 0;
  }
  std::vector<TSpline> all, outer;
  ExtractContoursToCurves(nullptr, grey, all, 0);
  ExtractContoursToCurves(nullptr, grey, outer, 1);
  EXPECT_GE(all.size(), 20u) << "about 40 / pi rings, two contours each";
  EXPECT_LT(outer.size(), all.size()) << "the two-level walk leaves the holes out";
}

TEST(CurveTextureTest, APictureWithoutContoursHoldsOnlyTheScatteredPoints) {
  TempFolder dir;
  const std::string path = WriteImage(dir, "white.png", cv::Mat(50, 50, CV_8UC1, cv::Scalar(255)));
  std::vector<float> buffer;
  // The same seed is set again before the check loop, which then replays the draws the build made.
  oxu::SeedRandom(77);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(BuildCurveTextureData(path, true, buffer));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("white.png: has no dark area to trace"), std::string::npos) << err;
  oxu::SeedRandom(77);
  for (int i = 0; i < 200; ++i) {
    // Both numbers are drawn for each texel, x before y, even where the texel keeps 0. Drawing
    // only for scattered texels, or in another order, would shift the sequence and break the
    // comparison. A draw of 0 maps to -100 and one of 32767 to 100.
    const float x = static_cast<float>(oxu::NextRandom() / 32767.0) * 200 - 100;
    const float y = static_cast<float>(oxu::NextRandom() / 32767.0) * 200 - 100;
    // The last 5 of each 100 texels are scattered, so the 200 checked here contain 10.
    const bool scattered = i % 100 >= 95;
    EXPECT_EQ(buffer[3 * i], scattered ? x : 0.0f) << i;
    EXPECT_EQ(buffer[3 * i + 1], scattered ? y : 0.0f) << i;
  }
}

TEST(CurveTextureTest, TinyContoursStayUnresampled) {
  TempFolder dir;
  cv::Mat image(40, 40, CV_8UC1, cv::Scalar(255));
  image.at<uint8_t>(10, 10) = 0;
  std::vector<float> buffer;
  ASSERT_TRUE(BuildCurveTextureData(WriteImage(dir, "dot.png", image), false, buffer));
  // A one-pixel contour has a single point, which fills just column 0 instead of being spread over
  // the row. The expression gives -0.5 and repeats the mix of double and float steps because the
  // comparison is exact.
  EXPECT_EQ(Texel(buffer, 0, 0)[0], -(1.0f * static_cast<float>((20 - 10) * (1.0 / 20))));
  EXPECT_EQ(Texel(buffer, 0, 1)[0], 0.0f) << "column 1 is not covered and holds the fill";
}

TEST(CurveTextureTest, MissingImageMakesNoTexture) {
  TempFolder dir;
  std::vector<float> buffer;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(BuildCurveTextureData(dir.File("none.jpg"), true, buffer));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.jpg: cannot be read as an image"), std::string::npos);
  // A caller that goes on after the failure finds no texels, not a buffer of zeros.
  EXPECT_TRUE(buffer.empty());
}

class CurveTextureGLTest : public oxu::test::GLTest {};

TEST_F(CurveTextureGLTest, UploadsA1600SquareFloatTexture) {
  TempFolder dir;
  // Starts at a made-up name, so the check for a non-zero texture is followed by GL queries that
  // succeed only if a real one was stored.
  uint32_t texture = 99;
  ASSERT_TRUE(ImageToCurveTexture(&texture, WriteImage(dir, "disc.png", Disc(64, 64, 20)), true));
  ASSERT_NE(texture, 0u);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0, format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(width, 1600);
  EXPECT_EQ(format, GL_RGB32F);
  glBindTexture(GL_TEXTURE_2D, 0);
  testing::internal::CaptureStderr();
  // The same variable still holds the first texture's name; a failed load must set it to 0 so that
  // a caller does not bind the earlier picture. The capture only keeps the expected message out of
  // the test output.
  EXPECT_FALSE(ImageToCurveTexture(&texture, dir.File("none.jpg"), true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(texture, 0u);
  EXPECT_NO_GL_ERROR();
}
