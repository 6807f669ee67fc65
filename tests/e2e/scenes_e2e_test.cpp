// Each production scene played alone through the program (OXU_SCENE) at a small size on a fixed step,
// from its loading to its own end: the run ends with code 0 when the scene finishes (or, for the town
// scene, which never finishes, right after its last picture), and the pictures taken at three times
// of its clock are real pictures, different from each other.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

struct SceneRun {
  const char* scene;
  const char* step;
  std::vector<std::string> times;  // the capture times; a last one past the end never comes
  bool finishes = true;            // false: the run ends after the last capture instead
};

void PrintTo(const SceneRun& run, std::ostream* os) { *os << run.scene; }

class SceneEndToEnd : public ::testing::TestWithParam<SceneRun> {};

TEST_P(SceneEndToEnd, PlaysAloneToItsEndWithDifferentRealPictures) {
  const SceneRun& c = GetParam();
  const fs::path frames = fs::temp_directory_path() / ("oxu_scene_e2e_" + std::string(c.scene) + "_" + std::to_string(getpid()));
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string list;
  for (const std::string& t : c.times) list += (list.empty() ? "" : ",") + t;
  if (c.finishes) list += ",1000";
  const std::vector<std::string> environment = {"OXU_AUTORUN=320x180", std::string("OXU_FIXED_STEP=") + c.step,
                                                std::string("OXU_SCENE=") + c.scene, "OXU_WINDOWS=headless",
                                                "OXU_CAPTURE=" + frames.string() + ":" + list};
  const std::string logPath = (frames / "run.log").string();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, logPath, [&] {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(500));
  if (!status) oxu::test::KillChild(pid);
  const std::string output = oxu::test::ReadTextFile(logPath);
  const std::string tail = output.size() > 3000 ? output.substr(output.size() - 3000) : output;
  ASSERT_TRUE(status && WIFEXITED(*status)) << tail;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << tail;
  EXPECT_NE(output.find(c.finishes ? "the scene is finished" : "the last capture is written"), std::string::npos)
      << tail;

  std::vector<cv::Mat> pictures;
  for (const std::string& t : c.times) {
    const cv::Mat picture = cv::imread((frames / ("frame_" + t + ".png")).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << "frame at " << t << "\n" << tail;
    EXPECT_EQ(picture.cols, 320);
    EXPECT_EQ(picture.rows, 180);
    cv::Scalar mean, deviation;
    cv::meanStdDev(picture, mean, deviation);
    EXPECT_GT(mean[0] + mean[1] + mean[2], 12.0) << "frame at " << t << " is not dark";
    EXPECT_GT(deviation[0] + deviation[1] + deviation[2], 9.0) << "frame at " << t << " is not flat";
    pictures.push_back(picture);
  }
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      cv::Mat difference;
      cv::absdiff(pictures[a], pictures[b], difference);
      const cv::Scalar mean = cv::mean(difference);
      EXPECT_GT(mean[0] + mean[1] + mean[2], 6.0) << c.times[a] << " and " << c.times[b] << " differ";
    }
  }
  fs::remove_all(frames);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneEndToEnd,
    ::testing::Values(SceneRun{"Part_ParticleShadow", "1", {"-3", "6", "20"}},
                      SceneRun{"Part_ParticleShadowSkull", "0.5", {"2", "8", "14"}},
                      SceneRun{"Part_KinectEffect", "0.5", {"2", "9", "18"}},
                      SceneRun{"Part_LidarAOStart", "0.5", {"3", "10", "22"}},
                      SceneRun{"Part_ParticleShadowForest", "0.5", {"4", "16", "25"}},
                      SceneRun{"Part_ParticleShadowRainbow", "0.5", {"3", "12", "24"}},
                      SceneRun{"Part_DEMOLidarTree", "0.5", {"8", "27", "56"}},
                      SceneRun{"Part_LidarAO", "0.5", {"10", "30", "46"}, false},
                      SceneRun{"Part_ParticleShadowBoat", "2", {"8", "38", "60"}}),
    [](const ::testing::TestParamInfo<SceneRun>& info) { return std::string(info.param.scene); });

}  // namespace
