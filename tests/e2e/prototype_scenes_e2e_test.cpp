// Each prototype scene played alone by the program (OXU_SCENE): it ends with code 0 right after its
// second capture, and both pictures are real (more than one colour) and differ; the pose exporter
// leaves its 40 posed figures in the runtime tree's walkers folder.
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

struct SceneCase {
  const char* scene;
  bool writesWalkers;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene; }

class PrototypeAlone : public ::testing::TestWithParam<SceneCase> {};

bool HasContent(const cv::Mat& picture) {
  cv::Scalar mean, deviation;
  cv::meanStdDev(picture, mean, deviation);
  return deviation[0] + deviation[1] + deviation[2] > 0.5;
}

TEST_P(PrototypeAlone, EndsWithZeroAfterTwoRealDifferentPictures) {
  const SceneCase& c = GetParam();
  const std::string tag = std::string(c.scene) + "_" + std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_" + tag + ".log");
  const fs::path walkers = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "walkers";
  fs::remove_all(frames);
  fs::create_directories(frames);
  if (c.writesWalkers && fs::is_directory(walkers))
    for (const auto& entry : fs::directory_iterator(walkers))
      if (entry.path().extension() == ".objb") fs::remove(entry.path());

  const std::vector<std::string> environment = {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                                                std::string("OXU_SCENE=") + c.scene,
                                                "OXU_CAPTURE=" + frames.string() + ":0.5,1.75"};
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, log.string(), [&] {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(300));
  if (!status) oxu::test::KillChild(pid);
  const std::string output = oxu::test::ReadTextFile(log.string());
  fs::remove(log);

  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  const cv::Mat first = cv::imread((frames / "frame_0.5.png").string(), cv::IMREAD_COLOR);
  const cv::Mat second = cv::imread((frames / "frame_1.75.png").string(), cv::IMREAD_COLOR);
  fs::remove_all(frames);
  ASSERT_FALSE(first.empty()) << output;
  ASSERT_FALSE(second.empty()) << output;
  EXPECT_EQ(first.cols, 320);
  EXPECT_EQ(first.rows, 180);
  EXPECT_TRUE(HasContent(first));
  EXPECT_TRUE(HasContent(second));
  cv::Mat difference;
  cv::absdiff(first, second, difference);
  EXPECT_GT(cv::norm(difference, cv::NORM_L1), 0.0);

  if (c.writesWalkers) {
    for (int i = 0; i < 40; ++i) {
      char name[40];
      std::snprintf(name, sizeof(name), "Avatar_Run_%05d.objb", i);
      EXPECT_TRUE(fs::exists(walkers / name)) << name;
      if (fs::exists(walkers / name)) EXPECT_GT(fs::file_size(walkers / name), 12u) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PrototypeAlone,
                         ::testing::Values(SceneCase{"Part_PedestalSmoke", false}, SceneCase{"Part_Pedestal", false}, SceneCase{"Part_ParticleShadowHug", false},
                                           SceneCase{"Part_AvatarWalk", false},
                                           SceneCase{"Part_AvatarExporter", true}, SceneCase{"Part_Lidar", false},
                                           SceneCase{"Part_Lidar2", false},
                                           SceneCase{"Part_FpsGraph", false},
                                           SceneCase{"Part_Lines", false},
                                           SceneCase{"Part_Lines2", false},
                                           SceneCase{"Part_Boxes", false},
                                           SceneCase{"Part_W47", false},
                                           SceneCase{"Part_W47Pier", false}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                           return std::string(info.param.scene);
                         });

}  // namespace
