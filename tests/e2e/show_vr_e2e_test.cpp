// The show on the simulated headset: started with OXU_VR=sim (the stereo loop and its companion
// window), a fixed time step and two captures of the left eye's finished picture, it must play to
// its end and exit with code 0, the pose line naming the headset, two controllers and two base
// stations, and the two pictures must be real (not blank, not flat) and differ. A scene played alone
// (OXU_SCENE) runs in stereo too and ends after its last capture.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"

namespace {

namespace fs = std::filesystem;

// The simulated headset's render size, per eye.
constexpr int kEyeWidth = 756;
constexpr int kEyeHeight = 840;

struct HeadsetRun {
  std::optional<int> status;
  std::string output;
  std::string tail;
};

// Runs the program on the simulated headset with the given settings added, for at most `limit`, in a
// scratch tree with its own copies of the frame-rate logs that a scene played alone writes.
HeadsetRun RunOnHeadset(const fs::path& folder, const std::vector<std::string>& settings, std::chrono::minutes limit) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {}, {"c/temp/2.fps", "c/temp/3.fps"});
  const fs::path bin = tree.Bin();
  const std::string outputPath = (folder / "output.txt").string();
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    setenv("OXU_VR", "sim", 1);
    for (const std::string& setting : settings) putenv(const_cast<char*>(setting.c_str()));
  });
  HeadsetRun run;
  if (child <= 0) return run;
  run.status = oxu::test::WaitForChild(child, limit);
  if (!run.status) oxu::test::KillChild(child);
  run.output = oxu::test::ReadTextFile(outputPath);
  run.tail = run.output.size() > 3000 ? run.output.substr(run.output.size() - 3000) : run.output;
  return run;
}

TEST(ShowOnHeadsetEndToEnd, PlaysInStereoToItsEndWithTwoRealDifferentPictures) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_show_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const HeadsetRun run = RunOnHeadset(folder,
                               // 1 s a frame, the longest step the stereo loop takes as it is (a
                               // longer one counts as 0.01 s): 177 stereo frames to the show's end.
                               {"OXU_AUTORUN=640x360", "OXU_FIXED_STEP=1",
                                "OXU_CAPTURE=" + folder.string() + ":20,44"},
                               std::chrono::minutes(15));
  const std::string& text = run.output;
  const std::string& tail = run.tail;
  ASSERT_TRUE(run.status.has_value()) << "not started, or still running after 15 minutes\n" << tail;
  ASSERT_TRUE(WIFEXITED(*run.status)) << tail;
  EXPECT_EQ(WEXITSTATUS(*run.status), 0) << tail;
  EXPECT_NE(text.find("PoseCount:5(HCCTT) Controllers:2"), std::string::npos) << tail;
  EXPECT_NE(text.find("Part_Other: the show is over at "), std::string::npos) << tail;

  std::vector<cv::Mat> pictures;
  for (const char* t : {"20", "44"}) {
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
      << "the pictures at 20 s and 44 s look the same";
  fs::remove_all(folder);
}

TEST(ShowOnHeadsetEndToEnd, AScenePlayedAloneRunsInStereoAndEndsAfterItsLastCapture) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_scene_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const HeadsetRun run = RunOnHeadset(folder,
                               {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_SCENE=Part_Other",
                                "OXU_CAPTURE=" + folder.string() + ":1,2.5"},
                               std::chrono::minutes(5));
  ASSERT_TRUE(run.status.has_value()) << run.tail;
  ASSERT_TRUE(WIFEXITED(*run.status)) << run.tail;
  EXPECT_EQ(WEXITSTATUS(*run.status), 0) << run.tail;
  EXPECT_NE(run.output.find("Scene run: over at scene time 2.500: the last capture is written"), std::string::npos)
      << run.tail;
  EXPECT_NE(run.output.find("PoseCount:5(HCCTT) Controllers:2"), std::string::npos) << run.tail;
  for (const char* name : {"frame_1.png", "frame_2.5.png"}) {
    const cv::Mat picture = cv::imread((folder / name).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << name << "\n" << run.tail;
    EXPECT_EQ(picture.cols, kEyeWidth) << name;
    EXPECT_EQ(picture.rows, kEyeHeight) << name;
  }
  fs::remove_all(folder);
}

}  // namespace
