#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "assets/ImageToCurveTexture.h"
#include "platform/Random.h"
#include "tests/assets/AssetTestFiles.h"
#include "tests/support/GLTestContext.h"

using oxu::test::TempFolder;

namespace {

std::string WriteImage(const TempFolder& dir, const std::string& name, const cv::Mat& image) {
  const std::string path = dir.File(name);
  cv::imwrite(path, image);
  return path;
}

cv::Mat Disc(int width, int height, int radius) {
  cv::Mat image(height, width, CV_8UC1, cv::Scalar(255));
  cv::circle(image, cv::Point(width / 2, height / 2), radius, cv::Scalar(0), cv::FILLED);
  return image;
}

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
  EXPECT_NEAR(maxX, 0.6f, 0.03f);
  EXPECT_NEAR(maxY, 0.6f, 0.03f);

  std::vector<TSpline> curves;
  cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY_INV);
  ExtractContoursToCurves(nullptr, grey, curves, 0);
  EXPECT_EQ(curves.size(), 1u);
  curves.clear();
  ExtractContours(nullptr, grey, curves, 1);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].points[0].y, 20.0f) << "pixel coordinates, top of the disc first";
}

TEST(CurveTextureTest, StripesTurnADiscIntoRingsOfTwoContoursEach) {
  TempFolder dir;
  cv::Mat grey = cv::imread(WriteImage(dir, "disc.png", Disc(120, 120, 40)), cv::IMREAD_GRAYSCALE);
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY_INV);
  cv::Mat distance;
  cv::distanceTransform(grey, distance, cv::DIST_L2, 3);
  for (int y = 0; y < grey.rows; ++y) {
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
  oxu::SeedRandom(77);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(BuildCurveTextureData(path, true, buffer));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("white.png: has no dark area to trace"), std::string::npos) << err;
  oxu::SeedRandom(77);
  for (int i = 0; i < 200; ++i) {
    const float x = static_cast<float>(oxu::NextRandom() / 32767.0) * 200 - 100;
    const float y = static_cast<float>(oxu::NextRandom() / 32767.0) * 200 - 100;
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
  EXPECT_EQ(Texel(buffer, 0, 0)[0], -(1.0f * static_cast<float>((20 - 10) * (1.0 / 20))));
  EXPECT_EQ(Texel(buffer, 0, 1)[0], 0.0f) << "column 1 is not covered and holds the fill";
}

TEST(CurveTextureTest, MissingImageMakesNoTexture) {
  TempFolder dir;
  std::vector<float> buffer;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(BuildCurveTextureData(dir.File("none.jpg"), true, buffer));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.jpg: cannot be read as an image"), std::string::npos);
  EXPECT_TRUE(buffer.empty());
}

class CurveTextureGLTest : public oxu::test::GLTest {};

TEST_F(CurveTextureGLTest, UploadsA1600SquareFloatTexture) {
  TempFolder dir;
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
  EXPECT_FALSE(ImageToCurveTexture(&texture, dir.File("none.jpg"), true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(texture, 0u);
  EXPECT_NO_GL_ERROR();
}
