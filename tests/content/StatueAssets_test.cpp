// The lit-model group: every file is written and reads back, and the screen-space pass's panorama
// wraps round the viewer without a seam, dark overhead and bright at the horizon.
#include "content/StatueAssets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/content/TempFolder.h"

namespace {

class StatueAssetsTest : public TempFolderTest {};

TEST_F(StatueAssetsTest, EveryFileIsWrittenAndThePicturesDecode) {
  const std::string root = Path("runtime");
  ASSERT_TRUE(content::WriteStatueAssets(root, 32));
  for (const std::string& file : content::StatueAssetFiles(root)) {
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    if (file.ends_with(".jpg")) {
      EXPECT_FALSE(cv::imread(file, cv::IMREAD_COLOR).empty()) << file;
    }
  }
  const cv::Mat panorama = cv::imread(Path("runtime/c/temp/sample1.jpg"), cv::IMREAD_COLOR);
  ASSERT_FALSE(panorama.empty());
  EXPECT_EQ(panorama.cols, 128);
  EXPECT_EQ(panorama.rows, 64);
}

double MeanColumnDifference(const cv::Mat& image, int a, int b) {
  cv::Mat difference;
  cv::absdiff(image.col(a), image.col(b), difference);
  const cv::Scalar mean = cv::mean(difference);
  return (mean[0] + mean[1] + mean[2]) / 3.0;
}

TEST(SamplePanorama, EdgesMeetAndTheSkyBrightensTowardTheHorizon) {
  const cv::Mat panorama = content::DrawSamplePanorama(128);
  ASSERT_EQ(panorama.cols, 256);
  // Neighbouring columns across the wrap differ as little as neighbours anywhere else.
  double inside = 0;
  for (int x = 0; x + 1 < panorama.cols; ++x) inside = std::max(inside, MeanColumnDifference(panorama, x, x + 1));
  EXPECT_LE(MeanColumnDifference(panorama, panorama.cols - 1, 0), inside * 1.5 + 1.0);
  EXPECT_GT(MeanColumnDifference(panorama, 0, panorama.cols / 2), MeanColumnDifference(panorama, panorama.cols - 1, 0));

  // The top rows are darker and cooler than the sky a quarter of the height up from the foot, above
  // the ridges.
  const cv::Scalar top = cv::mean(panorama.rowRange(0, 8));
  const cv::Scalar lowSky = cv::mean(panorama.rowRange(panorama.rows * 3 / 4 - 8, panorama.rows * 3 / 4));
  EXPECT_LT(top[0] + top[1] + top[2], lowSky[0] + lowSky[1] + lowSky[2]);
  EXPECT_LT(top[2], lowSky[2]) << "red grows toward the horizon";
}

}  // namespace
