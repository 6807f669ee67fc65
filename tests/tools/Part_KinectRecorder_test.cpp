#include "tools/Part_KinectRecorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "assets/DepthRecording.h"
#include "tests/support/TempDir.h"

#include <opencv2/imgproc.hpp>

namespace {

cv::Mat MaskOf(const std::vector<std::string>& rows) {
  cv::Mat mask(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), CV_8UC1);
  for (int y = 0; y < mask.rows; ++y)
    for (int x = 0; x < mask.cols; ++x) mask.at<uint8_t>(y, x) = rows[y][x] == '#' ? 1 : 0;
  return mask;
}

std::vector<std::string> Rows(const cv::Mat& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.rows; ++y) {
    std::string row;
    for (int x = 0; x < mask.cols; ++x) {
      const int v = mask.at<uint8_t>(y, x);
      row += v == 254 ? 'K' : v == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(RecorderBlobFilterTest, RegionsOfAtLeastTheSizeStayAndSmallerOnesGo) {
  struct Case {
    const char* name;
    int minArea;
    std::vector<std::string> in, out;
  };
  const std::vector<std::string> shapes = {"###..#", "#....#", "......", "#.#.##"};
  const Case cases[] = {
      // Regions: the corner of 4, the column of 2, the two singles and the pair of the last row.
      {"exact size stays", 4, shapes, {"KKK...", "K.....", "......", "......"}},
      {"one under goes", 5, shapes, {"......", "......", "......", "......"}},
      {"pairs stay", 2, shapes, {"KKK..K", "K....K", "......", "....KK"}},
      {"every region stays", 1, shapes, {"KKK..K", "K....K", "......", "K.K.KK"}},
      // Diagonal neighbours are separate regions.
      {"diagonals do not join", 2, {"#.", ".#"}, {"..", ".."}},
  };
  for (const Case& c : cases) {
    cv::Mat mask = MaskOf(c.in);
    FilterBlobs(mask, c.minArea);
    EXPECT_EQ(Rows(mask), c.out) << c.name;
  }
}

cv::Mat Packed(std::initializer_list<uint16_t> depths) {
  cv::Mat m(1, static_cast<int>(depths.size()), CV_8UC3);
  int x = 0;
  for (uint16_t d : depths) m.at<cv::Vec3b>(0, x++) = cv::Vec3b(d & 0xFF, d >> 8, 7);
  return m;
}

uint16_t DepthAt(const cv::Mat& m, int x) {
  const cv::Vec3b p = m.at<cv::Vec3b>(0, x);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

TEST(RecorderBackgroundBandTest, LearnedBandWidensAndCutsItsBoundsWithTheTolerance) {
  cv::Mat bandFar(1, 8, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::Mat bandNear(1, 8, CV_8UC3, cv::Scalar(255, 255, 0));
  // Unlearned, the band removes nothing.
  {
    cv::Mat frame = Packed({0, 1, 10, 500, 1000, 2000, 65000, 65535});
    const cv::Mat mask = CutBackgroundBand(frame, bandFar, bandNear, 10);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(mask.at<uint8_t>(0, x), 1) << x;
    EXPECT_EQ(mask.at<uint8_t>(0, 0), 0);
  }
  // Two learning frames: the band of every pixel runs from 1000 to 1200.
  LearnBackgroundBand(Packed({1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}), bandFar, bandNear);
  LearnBackgroundBand(Packed({1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200}), bandFar, bandNear);
  // Depths of 0 and 1 never narrow the near bound.
  LearnBackgroundBand(Packed({1, 0, 1, 0, 1, 0, 1, 0}), bandFar, bandNear);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(DepthAt(bandNear, x), 1000);
    EXPECT_EQ(DepthAt(bandFar, x), 1200);
  }
  cv::Mat frame = Packed({989, 990, 1100, 1210, 1211, 0, 2000, 500});
  const cv::Mat mask = CutBackgroundBand(frame, bandFar, bandNear, 10);
  const uint8_t kept[] = {1, 0, 0, 0, 1, 0, 1, 1};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(mask.at<uint8_t>(0, x), kept[x]) << x;
    EXPECT_EQ(DepthAt(frame, x) != 0, kept[x] == 1) << x;
  }
}

// A scratch runtime tree: the working directory is its bin/, drive C its c/.
class RecordingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("OXU_WINDOWS", "headless", 1);
    unsetenv("OXU_KEYS");
    std::filesystem::create_directories(tree_.Path() / "bin");
    std::filesystem::create_directories(tree_.Path() / "c" / "kinect_recordings" / "3");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tree_.Path() / "bin");
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  static constexpr const char* kFolder = "c://kinect_recordings//3//";

  // A frame whose infrared is a bright square at (x0, 20) on black.
  static cv::Mat Frame(cv::Size size, int x0) {
    cv::Mat depth(size, CV_16UC1, cv::Scalar(1500)), infrared(size, CV_8UC1, cv::Scalar(0));
    cv::rectangle(infrared, cv::Rect(x0, 20, 16, 16), cv::Scalar(250), cv::FILLED);
    cv::GaussianBlur(infrared, infrared, cv::Size(9, 9), 3);
    return oxu::PackDepthFrame(depth, infrared);
  }

  oxu::test::TempDir tree_;
  std::filesystem::path old_;
};

TEST_F(RecordingFolderTest, OneFrameFlowsToItselfAsStillness) {
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 0), Frame({64, 64}, 20)));
  Part_KinectRecorder recorder;
  recorder.ComputeVelocity(std::string(kFolder) + "D_%05d.tiff");
  const cv::Mat velocity = oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, 0), cv::Size(64, 64));
  ASSERT_FALSE(velocity.empty());
  EXPECT_EQ(cv::norm(velocity, cv::Mat(velocity.size(), CV_8UC3, cv::Scalar(128, 128, 0)), cv::NORM_INF), 0);
  EXPECT_EQ(oxu::CountRecordingFrames(kFolder), 1);
}

TEST_F(RecordingFolderTest, MovingSquareFlowsRightThenBackAndOddSizedFramesStayStill) {
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 0), Frame({96, 64}, 20)));
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 1), Frame({96, 64}, 22)));
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 2), Frame({80, 64}, 22)));
  // An older, longer run of velocity frames goes first, its frame past the new run as well.
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::VelocityFramePath(kFolder, k), Frame({96, 64}, 0)));
  Part_KinectRecorder recorder;
  recorder.ComputeVelocity(std::string(kFolder) + "D_%05d.tiff");
  const cv::Mat forward = oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, 0), cv::Size(96, 64));
  ASSERT_FALSE(forward.empty());
  // The square's left edge moved two pixels right: channel 0 above 128 there.
  EXPECT_GT(forward.at<cv::Vec3b>(28, 20)[0], 128);
  EXPECT_EQ(forward.at<cv::Vec3b>(28, 20)[2], 0);
  // Frames 1 to 2 and 2 to 0 involve the frame of another size: still, and the numbering has no gap.
  for (int k : {1, 2}) {
    const cv::Mat still = oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, k), cv::Size(96, 64));
    ASSERT_FALSE(still.empty()) << k;
    EXPECT_EQ(cv::norm(still, cv::Mat(still.size(), CV_8UC3, cv::Scalar(128, 128, 0)), cv::NORM_INF), 0) << k;
  }
  EXPECT_FALSE(std::filesystem::exists("../c/kinect_recordings/3/Dv00003.tiff"));
}

}  // namespace
