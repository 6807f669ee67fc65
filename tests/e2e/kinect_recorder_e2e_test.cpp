// The depth recorder, its players and the infrared post experiment run by the program in place of a
// scene, on the simulated sensor and headless windows with scripted keys: the recorder writes as many
// depth and velocity frames as frames it recorded, draws its live points while it records, and ends
// with code 0; the players play that recording as the recorder left it, and say "NO FILES!" and end
// with code 0 when there is none; the infrared experiment times one flow a frame until Esc; the
// template experiment finds the generated marker in the generated pictures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs the program in `bin` with `environment` added and standard input read from `input`.
ProgramRun RunProgram(const std::vector<std::string>& environment, const std::string& input,
                      const fs::path& bin = OXU_RUNTIME_BIN) {
  const fs::path base = fs::temp_directory_path() / ("oxu_kinect_e2e_" + std::to_string(getpid()));
  const std::string outputPath = base.string() + ".log", inputPath = base.string() + ".in";
  std::ofstream(inputPath) << input;
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    const int in = open(inputPath.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ProgramRun run;
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(120));
  if (!status) oxu::test::KillChild(pid);
  if (status && WIFEXITED(*status)) run.exitCode = WEXITSTATUS(*status);
  run.output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  fs::remove(inputPath);
  return run;
}

std::string FrameName(const char* prefix, int k) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%05d.tiff", prefix, k);
  return name;
}

// A runtime tree of its own whose drive C holds only what a test puts there.
class ScratchTree {
 public:
  ScratchTree() { fs::create_directories(Recordings()); }
  fs::path Bin() const { return tree_.Bin(); }
  fs::path Recordings() const { return tree_.Root() / "c" / "kinect_recordings"; }

 private:
  oxu::test::ScratchRuntime tree_{OXU_RUNTIME_BIN, {"c"}};
};

bool HasContent(const cv::Mat& picture) {
  cv::Scalar mean, deviation;
  cv::meanStdDev(picture, mean, deviation);
  return deviation[0] + deviation[1] + deviation[2] > 0.5;
}

const std::vector<std::string> kHeadlessSim = {"OXU_AUTORUN=320x180", "OXU_SENSOR=sim", "OXU_WINDOWS=headless",
                                               "SDL_AUDIODRIVER=dummy"};

std::vector<std::string> With(std::vector<std::string> environment, std::initializer_list<std::string> more) {
  environment.insert(environment.end(), more);
  return environment;
}

TEST(KinectRecorderRun, RecordsNFramesDrawingItsLivePointsThenThePlayersPlayThemWhereTheyLie) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "9";
  fs::create_directories(folder);
  oxu::test::TempDir pictures;

  // The players with nothing recorded anywhere say so and end.
  for (const char* player : {"Part_KinectRecorder.PlayRecording", "Part_KinectRecorder.PlayRecordingRoot"}) {
    const ProgramRun empty = RunProgram(With(kHeadlessSim, {std::string("OXU_SCENE=") + player}), "", tree.Bin());
    EXPECT_EQ(empty.exitCode, 0) << player << "\n" << empty.output;
    EXPECT_NE(empty.output.find("NO FILES!"), std::string::npos) << player << "\n" << empty.output;
  }
  // An older, longer recording in the folder: the new run replaces it.
  for (int k = 0; k < 6; ++k) std::ofstream(folder / FrameName("D_", k)) << "old";

  // 'a' starts recording with its own frame, three more keys record three more, then Esc. The second
  // frame's picture is taken on the way (the later capture time is never reached).
  const ProgramRun record = RunProgram(
      With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder", "OXU_KEYS=a,b,b,b", "OXU_FIXED_STEP=0.25",
                          "OXU_CAPTURE=" + pictures.Path().string() + ":0.5,1000"}),
      "9\n", tree.Bin());
  ASSERT_EQ(record.exitCode, 0) << record.output;
  EXPECT_NE(record.output.find("RECORDING @ [0] => c://kinect_recordings//9//D_00000.tiff"), std::string::npos)
      << record.output;
  constexpr int kFrames = 4;
  for (int k = 0; k < kFrames; ++k) {
    for (const char* prefix : {"D_", "Dv"}) {
      const cv::Mat frame = cv::imread((folder / FrameName(prefix, k)).string(), cv::IMREAD_UNCHANGED);
      ASSERT_FALSE(frame.empty()) << prefix << k << "\n" << record.output;
      EXPECT_EQ(frame.type(), CV_8UC3);
      EXPECT_EQ(frame.size(), cv::Size(512, 424));
    }
  }
  for (const char* prefix : {"D_", "Dv"}) EXPECT_FALSE(fs::exists(folder / FrameName(prefix, kFrames))) << prefix;
  // The live points: the infrared picture on the far plane (the default band keeps no depth).
  const cv::Mat drawn = cv::imread((pictures.Path() / "frame_0.5.png").string(), cv::IMREAD_COLOR);
  ASSERT_FALSE(drawn.empty()) << record.output;
  EXPECT_EQ(drawn.size(), cv::Size(320, 180));
  EXPECT_TRUE(HasContent(drawn));

  // The recording plays from its own folder, in a loop until Esc.
  oxu::test::TempDir windows;
  for (const char* player : {"Part_KinectRecorder.PlayRecording", "Part_KinectRecorder.PlayRecordingRoot"}) {
    const ProgramRun play =
        RunProgram(With(kHeadlessSim, {std::string("OXU_SCENE=") + player, "OXU_KEYS=x,x,x,x,x",
                                       "OXU_WINDOWS_DIR=" + windows.Path().string()}),
                   "", tree.Bin());
    EXPECT_EQ(play.exitCode, 0) << player << "\n" << play.output;
    EXPECT_NE(play.output.find("Playing the newest recording, c://kinect_recordings//9//"), std::string::npos)
        << player << "\n" << play.output;
    const std::size_t last = play.output.find("CurrentFrame: 3");
    ASSERT_NE(last, std::string::npos) << player << "\n" << play.output;
    EXPECT_NE(play.output.find("CurrentFrame: 0", last), std::string::npos) << player << "\n" << play.output;
    // Esc came on the loop's sixth frame: frame 1 is the one last shown.
    const cv::Mat shown = cv::imread((windows.Path() / "Depth.png").string(), cv::IMREAD_UNCHANGED);
    const cv::Mat frame1 = cv::imread((folder / FrameName("D_", 1)).string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(shown.empty()) << player;
    ASSERT_EQ(shown.size(), frame1.size());
    EXPECT_EQ(cv::norm(shown, frame1, cv::NORM_INF), 0) << player;
    EXPECT_TRUE(fs::exists(windows.Path() / "Vel.png")) << player;
  }
}

TEST(InfraredPostRun, TimesTheFlowOfEveryFrameAndEndsWithZeroOnEscape) {
  // Eleven keys, then Esc on the twelfth frame.
  const ProgramRun run =
      RunProgram(With(kHeadlessSim, {"OXU_SCENE=Part_IRPost", "OXU_KEYS=q,w,e,r,t,y,u,i,o,p,x"}), "");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> marks;
  for (std::size_t at = run.output.find("step: "); at != std::string::npos; at = run.output.find("step: ", at + 1)) {
    const std::size_t arrow = run.output.find(" => ", at);
    ASSERT_NE(arrow, std::string::npos);
    marks.push_back(run.output.substr(arrow + 4, 1));
  }
  const std::vector<std::string> expected = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "4"};
  EXPECT_EQ(marks, expected) << run.output;
  EXPECT_NE(run.output.find("key: 27"), std::string::npos) << run.output;
}

TEST(TemplateMatchRun, FindsTheGeneratedMarkerUprightAndUpsideDownAndEndsWithZeroOnEscape) {
  const ProgramRun run =
      RunProgram(With(kHeadlessSim, {"OXU_SCENE=Part_KinectTemplateMatch", "OXU_KEYS=x,x"}), "");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("width: 80, 60\n"), std::string::npos) << run.output;
  int strong = 0;
  for (std::size_t at = run.output.find("\nmatch: "); at != std::string::npos; at = run.output.find("\nmatch: ", at + 1))
    if (std::stod(run.output.substr(at + 8)) > 0.99) ++strong;
  // Both copies of the marker in each of the two pictures shown.
  EXPECT_GE(strong, 4) << run.output;
}

}  // namespace
