#include "render/ImageFile.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "tests/support/ExifJpeg.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::ImageChannels;
using oxu::test::TempDir;
using oxu::test::WithExifOrientation;

// A 40 x 20 JPEG, dark in its left half and bright in its right half, tagged with orientation 6.
std::string WriteTurnedJpeg(const TempDir& dir) {
  cv::Mat picture(20, 40, CV_8UC3, cv::Scalar(230, 230, 230));
  picture.colRange(0, 20).setTo(cv::Scalar(20, 20, 20));
  std::vector<uchar> jpeg;
  EXPECT_TRUE(cv::imencode(".jpg", picture, jpeg));
  return dir.Write("turned.jpg", WithExifOrientation(std::string(jpeg.begin(), jpeg.end()), 6));
}

TEST(ImageFileTest, OrientationTagIsNotApplied) {
  TempDir dir;
  const std::string path = WriteTurnedJpeg(dir);
  // The decoder honours the tag when asked to: the fixture carries it.
  const cv::Mat turned = cv::imread(path, cv::IMREAD_COLOR);
  ASSERT_EQ(turned.cols, 20);
  ASSERT_EQ(turned.rows, 40);

  for (const ImageChannels channels : {ImageChannels::Colour, ImageChannels::Grey}) {
    const cv::Mat image = oxu::ReadImageFile(path, channels);
    ASSERT_EQ(image.cols, 40);
    ASSERT_EQ(image.rows, 20);
    EXPECT_EQ(image.type(), channels == ImageChannels::Colour ? CV_8UC3 : CV_8UC1);
    EXPECT_TRUE(image.isContinuous());
    const cv::Mat grey = image.channels() == 3 ? image.reshape(1, image.rows) : image;
    // The dark half stays on the left of every row, the top row first.
    EXPECT_LT(grey.at<uchar>(0, 2), 60);
    EXPECT_GT(grey.at<uchar>(0, grey.cols - 3), 180);
    EXPECT_LT(grey.at<uchar>(19, 2), 60);
  }
}

TEST(ImageFileTest, MissingAndUndecodableFilesGiveAnEmptyImage) {
  TempDir dir;
  EXPECT_TRUE(oxu::ReadImageFile(dir.File("none.png"), ImageChannels::Colour).empty());
  const std::string junk = dir.Write("junk.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x02garbage", 13));
  EXPECT_TRUE(oxu::ReadImageFile(junk, ImageChannels::Colour).empty());
  EXPECT_TRUE(oxu::ReadImageFile(dir.Write("empty.png", ""), ImageChannels::Grey).empty());
}

}  // namespace
