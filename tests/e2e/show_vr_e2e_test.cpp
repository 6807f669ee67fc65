// The show on the simulated headset: started with OXU_VR=sim (the stereo loop and its companion
// window), a fixed time step and two captures of the left eye's finished picture, it must play to
// its end and exit with code 0, the pose line naming the headset, two controllers and two base
// stations, and the two pictures must be real (not blank, not flat) and differ.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// The simulated headset's render size, per eye.
constexpr int kEyeWidth = 756;
constexpr int kEyeHeight = 840;

TEST(ShowOnHeadsetEndToEnd, PlaysInStereoToItsEndWithTwoRealDifferentPictures) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_show_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string output = (folder / "output.txt").string();
  const std::string capture = "OXU_CAPTURE=" + folder.string() + ":20,42";
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, output, [&] {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(127);
    setenv("OXU_VR", "sim", 1);
    setenv("OXU_AUTORUN", "640x360", 1);
    setenv("OXU_FIXED_STEP", "1", 1);
    putenv(const_cast<char*>(capture.c_str()));
  });
  ASSERT_GT(child, 0);
  const std::optional<int> status = oxu::test::WaitForChild(child, std::chrono::minutes(15));
  if (!status) oxu::test::KillChild(child);
  const std::string text = oxu::test::ReadTextFile(output);
  const std::string tail = text.size() > 3000 ? text.substr(text.size() - 3000) : text;
  ASSERT_TRUE(status.has_value()) << "still running after 15 minutes\n" << tail;
  ASSERT_TRUE(WIFEXITED(*status)) << tail;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << tail;
  EXPECT_NE(text.find("PoseCount:5(HCCTT) Controllers:2"), std::string::npos) << tail;
  EXPECT_NE(text.find("Part_Other: the show is over at "), std::string::npos) << tail;

  std::vector<cv::Mat> pictures;
  for (const char* t : {"20", "42"}) {
    const fs::path path = folder / (std::string("frame_") + t + ".png");
    const cv::Mat picture = cv::imread(path.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << path << "\n" << tail;
    EXPECT_EQ(picture.cols, kEyeWidth) << path;
    EXPECT_EQ(picture.rows, kEyeHeight) << path;
    cv::Scalar mean, deviation;
    cv::meanStdDev(picture, mean, deviation);
    EXPECT_GT((mean[0] + mean[1] + mean[2]) / 3.0, 4.0) << path << " is blank";
    EXPECT_GT((deviation[0] + deviation[1] + deviation[2]) / 3.0, 6.0) << path << " is flat";
    pictures.push_back(picture);
  }
  cv::Mat difference;
  cv::absdiff(pictures[0], pictures[1], difference);
  const cv::Scalar meanDifference = cv::mean(difference);
  EXPECT_GT((meanDifference[0] + meanDifference[1] + meanDifference[2]) / 3.0, 3.0)
      << "the pictures at 20 s and 42 s look the same";
  fs::remove_all(folder);
}

}  // namespace
