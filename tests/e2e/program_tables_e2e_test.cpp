// The program run with one scene in place of the show (OXU_SCENE) and with a tool (OXU_TOOL): a
// scene played alone ends with code 0 right after its last capture, pictures taken on its own clock;
// names the program does not have end the run with code 2 and the list of the names it has.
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

struct ProgramRun {
  int exitCode = -1;  // -1: killed at the deadline or ended by a signal
  std::string output;
};

// Runs the program from the runtime tree with `environment` added, up to `deadline`.
ProgramRun RunProgram(const std::vector<std::string>& environment, std::chrono::seconds deadline) {
  const std::string outputPath =
      (fs::temp_directory_path() / ("oxu_program_e2e_" + std::to_string(getpid()) + ".log")).string();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ProgramRun run;
  const std::optional<int> status = oxu::test::WaitForChild(pid, deadline);
  if (!status) oxu::test::KillChild(pid);
  if (status && WIFEXITED(*status)) run.exitCode = WEXITSTATUS(*status);
  run.output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  return run;
}

class ScratchFolder {
 public:
  ScratchFolder() : path_(fs::temp_directory_path() / ("oxu_program_e2e_dir_" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST(SceneAlone, TheShowPlayedAloneEndsWithZeroRightAfterItsLastCapture) {
  ScratchFolder frames;
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_SCENE=Part_Other",
                              "OXU_CAPTURE=" + frames.Path().string() + ":1,2.5"},
                             std::chrono::seconds(300));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Scene run: over at scene time 2.500: the last capture is written"),
            std::string::npos)
      << run.output;
  // Ended by the capture hook, long before the show's own end.
  EXPECT_EQ(run.output.find("the show is over"), std::string::npos) << run.output;
  for (const char* name : {"frame_1.png", "frame_2.5.png"}) {
    const cv::Mat picture = cv::imread((frames.Path() / name).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << name << "\n" << run.output;
    EXPECT_EQ(picture.cols, 320) << name;
    EXPECT_EQ(picture.rows, 180) << name;
  }
}

struct UnknownCase {
  const char* name;
  std::string setting;
  std::string listed;  // a name the list must hold
};

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

class UnknownChoiceTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownChoiceTest, EndsWithTwoAndListsTheKnownNames) {
  const UnknownCase& c = GetParam();
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", c.setting}, std::chrono::seconds(60));
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find(c.listed), std::string::npos) << run.output;
  // The run ends before any window opens.
  EXPECT_EQ(run.output.find("Capture:"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnknownChoiceTest,
    ::testing::Values(UnknownCase{"Scene", "OXU_SCENE=Part_Nowhere", "Part_ParticleShadowSkull"}),
    [](const ::testing::TestParamInfo<UnknownCase>& info) { return std::string(info.param.name); });

}  // namespace
