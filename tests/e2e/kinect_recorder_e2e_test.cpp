// The depth recorder, its players and the infrared post experiment run by the program in place of a
// scene, on the simulated sensor and headless windows with scripted keys: the recorder writes as many
// depth and velocity frames as frames it recorded into the folder named on standard input, draws its
// live points while it records, and ends with code 0, while without a folder number or without a
// sensor it touches nothing and ends with code 1, and a run ended early (the capture hook, SIGTERM)
// leaves the frames of its own take only, one ended by SIGTERM in its velocity pass whole frames the
// players play; the players play the frames copied up into the recordings' root, and
// say "NO FILES!" and end with code 1 when there are none there; the infrared experiment times one
// flow a frame until Esc; the template experiment finds the generated marker in the generated
// pictures, on and on, until SIGTERM ends the program with code 0. On the simulated headset the
// recorder's live figure stands before the viewer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PictureRegion.h"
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

TEST(KinectRecorderRun, RecordsNFramesIntoTheNamedFolderThenThePlayersPlayThemFromTheRoot) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "9";
  fs::create_directories(folder);
  oxu::test::TempDir pictures;
  // An older, longer recording in the folder: the new run replaces it.
  for (int k = 0; k < 6; ++k) std::ofstream(folder / FrameName("D_", k)) << "old";

  // 'a' starts recording with its own frame, three more keys record three more, then Esc. The second
  // frame's picture is taken on the way; the later capture time, which keeps the run going to its
  // Esc, is never reached: the run names it as it ends and ends with code 1.
  const ProgramRun record = RunProgram(
      With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder", "OXU_KEYS=a,b,b,b", "OXU_FIXED_STEP=0.25",
                          "OXU_CAPTURE=" + pictures.Path().string() + ":0.5,1000"}),
      "9\n", tree.Bin());
  ASSERT_EQ(record.exitCode, 1) << record.output;
  EXPECT_NE(record.output.find("Capture: " + (pictures.Path() / "frame_1000.png").string() +
                               " not written: the run ended before scene time 1000"),
            std::string::npos)
      << record.output;
  EXPECT_NE(record.output.find("RECORDING @ [0] => c://kinect_recordings//9//D_00000.tiff"), std::string::npos)
      << record.output;
  constexpr int kFrames = 4;
  std::vector<std::string> written;
  for (int k = 0; k < kFrames; ++k) {
    for (const char* prefix : {"D_", "Dv"}) {
      const cv::Mat frame = cv::imread((folder / FrameName(prefix, k)).string(), cv::IMREAD_UNCHANGED);
      ASSERT_FALSE(frame.empty()) << prefix << k << "\n" << record.output;
      EXPECT_EQ(frame.type(), CV_8UC3);
      EXPECT_EQ(frame.size(), cv::Size(512, 424));
      written.push_back(oxu::test::ReadTextFile((folder / FrameName(prefix, k)).string()));
    }
  }
  for (const char* prefix : {"D_", "Dv"}) EXPECT_FALSE(fs::exists(folder / FrameName(prefix, kFrames))) << prefix;
  // The live points: the infrared picture on the far plane (the default band keeps no depth).
  const cv::Mat drawn = cv::imread((pictures.Path() / "frame_0.5.png").string(), cv::IMREAD_COLOR);
  ASSERT_FALSE(drawn.empty()) << record.output;
  EXPECT_EQ(drawn.size(), cv::Size(320, 180));
  EXPECT_TRUE(HasContent(drawn));

  // Without a folder number the recorder says so and ends with code 1, the recording untouched.
  const ProgramRun unnamed = RunProgram(With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder", "OXU_KEYS=a,b"}), "",
                                        tree.Bin());
  EXPECT_EQ(unnamed.exitCode, 1) << unnamed.output;
  EXPECT_NE(unnamed.output.find("Recorder: no folder number on standard input (end of input); nothing is deleted or "
                                "written"),
            std::string::npos)
      << unnamed.output;
  EXPECT_EQ(unnamed.output.find("RECORDING @"), std::string::npos) << unnamed.output;
  for (int k = 0, i = 0; k < kFrames; ++k)
    for (const char* prefix : {"D_", "Dv"})
      EXPECT_EQ(oxu::test::ReadTextFile((folder / FrameName(prefix, k)).string()), written[i++]) << prefix << k;

  // The players read the root only: the recording in its folder is not theirs.
  for (const char* player : {"Part_KinectRecorder.PlayRecording", "Part_KinectRecorder.PlayRecordingRoot"}) {
    const ProgramRun empty = RunProgram(With(kHeadlessSim, {std::string("OXU_SCENE=") + player}), "", tree.Bin());
    EXPECT_EQ(empty.exitCode, 1) << player << "\n" << empty.output;
    EXPECT_NE(empty.output.find("NO FILES!"), std::string::npos) << player << "\n" << empty.output;
    EXPECT_EQ(empty.output.find("CurrentFrame: "), std::string::npos) << player << "\n" << empty.output;
  }

  // Copied up into the root (velocity frame 2 left behind), the recording plays in a loop until Esc.
  for (int k = 0; k < kFrames; ++k)
    for (const char* prefix : {"D_", "Dv"})
      if (std::string(prefix) == "D_" || k != 2)
        fs::copy_file(folder / FrameName(prefix, k), tree.Recordings() / FrameName(prefix, k));
  oxu::test::TempDir windows;
  for (const char* player : {"Part_KinectRecorder.PlayRecording", "Part_KinectRecorder.PlayRecordingRoot"}) {
    const ProgramRun play =
        RunProgram(With(kHeadlessSim, {std::string("OXU_SCENE=") + player, "OXU_KEYS=x,x,x,x,x,x,x,x,x",
                                       "OXU_WINDOWS_DIR=" + windows.Path().string()}),
                   "", tree.Bin());
    EXPECT_EQ(play.exitCode, 0) << player << "\n" << play.output;
    const std::size_t last = play.output.find("CurrentFrame: 3");
    ASSERT_NE(last, std::string::npos) << player << "\n" << play.output;
    EXPECT_NE(play.output.find("CurrentFrame: 0", last), std::string::npos) << player << "\n" << play.output;
    // Frame 2 came twice; its missing velocity frame is named once.
    std::size_t named = 0;
    for (std::size_t at = play.output.find("Dv00002.tiff"); at != std::string::npos;
         at = play.output.find("Dv00002.tiff", at + 1))
      ++named;
    EXPECT_EQ(named, 1u) << player << "\n" << play.output;
    // Esc came on the loop's tenth frame: frame 1 is the one last shown.
    const cv::Mat shown = cv::imread((windows.Path() / "Depth.png").string(), cv::IMREAD_UNCHANGED);
    const cv::Mat frame1 = cv::imread((folder / FrameName("D_", 1)).string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(shown.empty()) << player;
    ASSERT_EQ(shown.size(), frame1.size());
    EXPECT_EQ(cv::norm(shown, frame1, cv::NORM_INF), 0) << player;
    EXPECT_TRUE(fs::exists(windows.Path() / "Vel.png")) << player;
  }
}

// The frame files of a folder by name, with their bytes.
std::map<std::string, std::string> FramesIn(const fs::path& folder) {
  std::map<std::string, std::string> frames;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("D_", 0) == 0 || name.rfind("Dv", 0) == 0) frames[name] = oxu::test::ReadTextFile(entry.path().string());
  }
  return frames;
}

// With no sensor the recorder ends with code 1 after its line, at once, and the folder it was told
// to record into keeps the earlier take whole.
// The headless take of the test hooks' page (docs/test-hooks.md): the figure walks 1.3 to 1.7 m
// away, past the recorder's starting band (Far 70 cm), so the take holds no depth at all; with the
// band's far trackbar set to 200 cm by the hook, every frame holds the figure's depth where it
// stands, and the wall at 2.4 m is cut.
TEST(KinectRecorderRun, TheReadmesHeadlessTakeHoldsTheFigureOnceTheBandReachesIt) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "2";
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    bool figure;
  };
  const std::vector<std::string> readme = With(kHeadlessSim, {"OXU_KEYS=a,b,b", "OXU_SCENE=Part_KinectRecorder"});
  const Case cases[] = {
      {"the starting band", readme, false},
      {"the band to 2 m", With(readme, {"OXU_TRACKBARS=Far=200"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunProgram(c.environment, "2\n", tree.Bin());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const cv::Mat frame = cv::imread((folder / FrameName("D_", k)).string(), cv::IMREAD_UNCHANGED);
      ASSERT_FALSE(frame.empty()) << run.output;
      ASSERT_EQ(frame.type(), CV_8UC3);
      // Above the floor (row 340 on), what has a depth is the figure; nothing as far as the wall stays.
      int figure = 0, beyondBand = 0, kept = 0;
      for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
          const cv::Vec3b& p = frame.at<cv::Vec3b>(y, x);
          const int depth = p[0] | (p[1] << 8);
          kept += depth != 0;
          beyondBand += depth > 2000;
          figure += y < 340 && depth >= 1300 && depth <= 1800;
        }
      // Head, body and legs: some thousands of pixels.
      if (c.figure) {
        EXPECT_GT(figure, 5000);
      } else {
        EXPECT_EQ(kept, 0);
      }
      EXPECT_EQ(beyondBand, 0);
    }
    EXPECT_FALSE(fs::exists(folder / FrameName("D_", 3)));
  }
}

// On the simulated headset the recorder's live points stand before the viewer as the sensor saw them:
// with the band to 2 m the kept foreground, coloured by its infrared (warm), is the walking figure
// and the strip of floor it stands on, before the grey infrared picture on the band's far plane. The
// figure's upper half is much narrower than the floor below it, and the whole of it lies inside the
// picture; a foreground at the viewer's own depth would leave a close wall of grey dots instead.
TEST(KinectRecorderRun, OnTheHeadsetTheLiveFigureStandsBeforeTheViewer) {
  const ScratchTree tree;
  oxu::test::TempDir pictures;
  const ProgramRun run = RunProgram(
      With(kHeadlessSim, {"OXU_VR=sim", "OXU_SCENE=Part_KinectRecorder", "OXU_TRACKBARS=Far=200",
                          "OXU_KEYS=b,b,b,b,b,b,b,b", "OXU_FIXED_STEP=0.25",
                          "OXU_CAPTURE=" + pictures.Path().string() + ":1"}),
      "2\n", tree.Bin());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const cv::Mat picture = cv::imread((pictures.Path() / "frame_1.png").string(), cv::IMREAD_COLOR);
  ASSERT_FALSE(picture.empty()) << run.output;
  EXPECT_EQ(picture.size(), cv::Size(756, 840));
  const oxu::test::PictureRegion warm = oxu::test::FindPictureRegion(
      picture, [](const cv::Vec3b& p) { return p[2] > 90 && p[2] > p[0] + 40; });
  SCOPED_TRACE("warm: " + oxu::test::Describe(warm));
  EXPECT_GT(warm.count, 3000);
  EXPECT_GT(warm.upperCount, 1000) << "the figure's head and body";
  EXPECT_LT(warm.upperWidth * 3, warm.width) << "the figure stands narrower than the floor below it";
  EXPECT_GT(warm.top, picture.rows / 4);
  EXPECT_LT(warm.bottom, picture.rows * 3 / 4);
}

TEST(KinectRecorderRun, WithNoSensorTheRecorderEndsWithOneAndTheFolderKeepsItsTake) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "2";
  fs::create_directories(folder);
  for (int k = 0; k < 3; ++k)
    for (const char* prefix : {"D_", "Dv"}) std::ofstream(folder / FrameName(prefix, k)) << "an earlier take";
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", "OXU_SENSOR=none", "OXU_WINDOWS=headless",
                                     "SDL_AUDIODRIVER=dummy", "OXU_SCENE=Part_KinectRecorder", "OXU_KEYS=a,b"},
                                    "2\n", tree.Bin());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Recorder: no depth sensor to record from; nothing is deleted or written\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("RECORDING @"), std::string::npos) << run.output;
  int kept = 0;
  for (const auto& [name, bytes] : FramesIn(folder)) kept += bytes == "an earlier take";
  EXPECT_EQ(kept, 6);
}

int RecordedFrames(const std::string& output) {
  int count = 0;
  for (std::size_t at = output.find("RECORDING @ ["); at != std::string::npos; at = output.find("RECORDING @ [", at + 1))
    ++count;
  return count;
}

// A run ended before Esc (by the capture hook after its last picture, or by SIGTERM) never reaches
// the velocity pass; the folder then holds the depth frames of the new take and nothing of the
// earlier one: neither its velocity frames nor its frames past the new take's end or past a gap.
TEST(KinectRecorderRun, ARunEndedEarlyLeavesTheFramesOfItsOwnTakeOnly) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "2";
  std::string keys = "OXU_KEYS=a";
  for (int k = 0; k < 400; ++k) keys += ",b";
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    bool bySignal;
  };
  oxu::test::TempDir pictures;
  const Case cases[] = {
      {"the capture hook", With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder", keys, "OXU_FIXED_STEP=0.25",
                                               "OXU_CAPTURE=" + pictures.Path().string() + ":0.75"}),
       false},
      {"SIGTERM", With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder", keys}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int k : {0, 1, 2, 3, 4, 5, 40})
      for (const char* prefix : {"D_", "Dv"}) std::ofstream(folder / FrameName(prefix, k)) << "an earlier take";
    const fs::path base = fs::temp_directory_path() / ("oxu_kinect_early_e2e_" + std::to_string(getpid()));
    const std::string outputPath = base.string() + ".log", inputPath = base.string() + ".in";
    std::ofstream(inputPath) << "2\n";
    const fs::path bin = tree.Bin();
    const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
      if (chdir(bin.c_str()) != 0) _exit(126);
      const int in = open(inputPath.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(126);
      for (const std::string& entry : c.environment) putenv(const_cast<char*>(entry.c_str()));
    });
    ASSERT_GT(pid, 0);
    std::optional<int> code;
    if (c.bySignal) {
      std::optional<int> ended;
      const bool recording = oxu::test::WaitUntilReady(
          pid,
          [&] {
            // Frame 3 of the new take: there, and neither missing nor the earlier take's any more.
            const std::string frame = oxu::test::ReadTextFile((folder / FrameName("D_", 3)).string());
            return !frame.empty() && frame != "an earlier take";
          },
          std::chrono::seconds(120), &ended);
      ASSERT_TRUE(recording) << oxu::test::ReadTextFile(outputPath);
      code = oxu::test::StopChild(pid, SIGTERM, std::chrono::seconds(60));
    } else {
      const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(120));
      if (!status) oxu::test::KillChild(pid);
      if (status && WIFEXITED(*status)) code = WEXITSTATUS(*status);
    }
    const std::string output = oxu::test::ReadTextFile(outputPath);
    fs::remove(outputPath);
    fs::remove(inputPath);
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.find("Min/Max: "), std::string::npos) << "the velocity pass ran\n" << output;

    // The depth frames the run said it wrote, numbered from 0; nothing else, and nothing of the
    // earlier take. (A signal ends the program from its main thread while the recorder goes on: the
    // last frame may be said but not begun, or begun after the output was flushed.)
    const std::map<std::string, std::string> frames = FramesIn(folder);
    const int recorded = RecordedFrames(output);
    EXPECT_GE(recorded, c.bySignal ? 4 : 1) << output;
    const int kept = static_cast<int>(frames.size());
    EXPECT_TRUE(kept == recorded || (c.bySignal && std::abs(kept - recorded) == 1))
        << kept << " of " << recorded << "\n" << output;
    for (int k = 0; k < kept; ++k) {
      const auto frame = frames.find(FrameName("D_", k));
      ASSERT_NE(frame, frames.end()) << k;
      EXPECT_NE(frame->second, "an earlier take") << k;
    }
  }
}

// SIGTERM during the velocity pass (after Esc) ends the run with code 0 as at any other time. The take
// keeps all its depth frames and the velocity frames written so far, from frame 0 on without a gap,
// each whole (a frame is published by a rename once written in full; one being written when the
// signal comes is not there, and no cut file under a frame's name is); the players, the take copied
// up into the root, play every depth frame and name the missing velocity frames in one line. (How far
// the pass got depends on the machine; what it leaves is checked however far that is.)
TEST(KinectRecorderRun, ASignalDuringTheVelocityPassLeavesWholeFramesThatThePlayersPlay) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "2";
  constexpr int kTake = 25;
  std::string keys = "OXU_KEYS=a";
  for (int k = 1; k < kTake; ++k) keys += ",b";
  const std::vector<std::string> environment = With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder", keys});
  const fs::path base = fs::temp_directory_path() / ("oxu_kinect_pass_e2e_" + std::to_string(getpid()));
  const std::string outputPath = base.string() + ".log", inputPath = base.string() + ".in";
  std::ofstream(inputPath) << "2\n";
  const fs::path bin = tree.Bin();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    const int in = open(inputPath.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ASSERT_GT(pid, 0);
  std::optional<int> ended;
  const bool inThePass = oxu::test::WaitUntilReady(
      pid, [&] { return fs::exists(folder / FrameName("Dv", 1)); }, std::chrono::seconds(120), &ended);
  const std::optional<int> code =
      inThePass ? oxu::test::StopChild(pid, SIGTERM, std::chrono::seconds(60)) : std::optional<int>();
  const std::string output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  fs::remove(inputPath);
  ASSERT_TRUE(inThePass) << output;
  EXPECT_EQ(code, 0) << output;
  ASSERT_EQ(RecordedFrames(output), kTake) << output;

  int velocities = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Dv", 0) == 0 && name.size() == FrameName("Dv", 0).size()) ++velocities;
  }
  EXPECT_GE(velocities, 2);
  EXPECT_LE(velocities, kTake);
  for (int k = 0; k < kTake; ++k) {
    SCOPED_TRACE(k);
    for (const char* prefix : {"D_", "Dv"}) {
      if (std::string(prefix) == "Dv" && k >= velocities) {
        EXPECT_FALSE(fs::exists(folder / FrameName(prefix, k))) << "a gap in the velocity frames";
        continue;
      }
      const cv::Mat frame = cv::imread((folder / FrameName(prefix, k)).string(), cv::IMREAD_UNCHANGED);
      ASSERT_FALSE(frame.empty()) << prefix << k;
      EXPECT_EQ(frame.type(), CV_8UC3) << prefix << k;
      EXPECT_EQ(frame.size(), cv::Size(512, 424)) << prefix << k;
    }
  }

  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), tree.Recordings() / entry.path().filename());
  std::string playKeys = "OXU_KEYS=x";
  for (int k = 0; k < kTake; ++k) playKeys += ",x";
  const ProgramRun play = RunProgram(With(kHeadlessSim, {"OXU_SCENE=Part_KinectRecorder.PlayRecording", playKeys}), "",
                                     tree.Bin());
  EXPECT_EQ(play.exitCode, 0) << play.output;
  EXPECT_NE(play.output.find("CurrentFrame: " + std::to_string(kTake - 1)), std::string::npos) << play.output;
  const std::string missing = "Recording: c://kinect_recordings//: " + std::to_string(kTake - velocities) + " of " +
                              std::to_string(kTake) + " velocity frames are missing (the first \"c://kinect_recordings//" +
                              FrameName("Dv", velocities) + "\")";
  std::size_t named = 0;
  for (std::size_t at = play.output.find("velocity frames are missing"); at != std::string::npos;
       at = play.output.find("velocity frames are missing", at + 1))
    ++named;
  EXPECT_EQ(named, velocities < kTake ? 1u : 0u) << play.output;
  if (velocities < kTake) {
    EXPECT_NE(play.output.find(missing), std::string::npos) << play.output;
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

// Without a depth sensor no frame can ever come, and the experiment's start-up knows it: it says so
// at once, rather than after the frame wait's 10 s, and ends with code 1.
TEST(InfraredPostRun, WithoutADepthSensorSaysSoAtOnceAndEndsWithOne) {
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", "OXU_SENSOR=none", "OXU_WINDOWS=headless",
                                     "SDL_AUDIODRIVER=dummy", "OXU_SCENE=Part_IRPost"},
                                    "");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("IR post: no depth sensor to read from\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("no depth frame from the sensor"), std::string::npos) << run.output;
}

// How many of the output's "match: " lines score above 0.99.
int StrongMatches(const std::string& output) {
  int strong = 0;
  for (std::size_t at = output.find("\nmatch: "); at != std::string::npos; at = output.find("\nmatch: ", at + 1))
    if (std::stod(output.substr(at + 8)) > 0.99) ++strong;
  return strong;
}

// The template experiment has no exit of its own: keys, Esc among them, only bring the next picture.
// Once it has found both copies of the marker in two pictures and its windows show them, SIGTERM ends
// the program with code 0.
TEST(TemplateMatchRun, FindsTheGeneratedMarkerUprightAndUpsideDownUntilSigtermEndsItWithZero) {
  oxu::test::TempDir windows;
  const fs::path base = fs::temp_directory_path() / ("oxu_template_e2e_" + std::to_string(getpid()));
  const std::string outputPath = base.string() + ".log";
  const std::vector<std::string> environment =
      With(kHeadlessSim, {"OXU_SCENE=Part_KinectTemplateMatch", "OXU_KEYS=x,esc,x",
                          "OXU_WINDOWS_DIR=" + windows.Path().string()});
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ASSERT_GT(pid, 0);
  // A picture gives at most eight "match: " lines: more than sixteen strong ones are three pictures at
  // least, past the Esc that the second picture's wait returned.
  std::optional<int> ended;
  const bool running = oxu::test::WaitUntilReady(
      pid,
      [&] {
        const std::string output = oxu::test::ReadTextFile(outputPath);
        return StrongMatches(output) > 16 && fs::exists(windows.Path() / "Kinect.png") &&
               fs::exists(windows.Path() / "Kinect2.png");
      },
      std::chrono::seconds(120), &ended);
  // A child that ended by itself is reaped already: only a running one is signalled.
  const std::optional<int> code =
      ended ? std::nullopt : oxu::test::StopChild(pid, SIGTERM, std::chrono::seconds(60));
  const std::string output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  ASSERT_TRUE(running) << (ended ? "the experiment ended by itself\n" : "no matches in time\n") << output;
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("width: 80, 60\n"), std::string::npos) << output;

  // The windows (each file whole, but the two pictures' files may come from neighbouring pictures):
  // the template as it is searched for, halved; one of the sequence's pictures as it came; and one
  // stretched (v x 1.5 - 128) with the found places framed in 200.
  const cv::Mat templ = cv::imread((windows.Path() / "Display_window.png").string(), cv::IMREAD_UNCHANGED);
  ASSERT_FALSE(templ.empty());
  EXPECT_EQ(templ.size(), cv::Size(80, 60));
  const cv::Mat plain = cv::imread((windows.Path() / "Kinect2.png").string(), cv::IMREAD_UNCHANGED);
  const cv::Mat searched = cv::imread((windows.Path() / "Kinect.png").string(), cv::IMREAD_UNCHANGED);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(searched.empty());
  bool plainIsAPicture = false, searchedIsFramed = false;
  for (int k = 1; k <= 30; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "stream%03d_00001RGB.png", k);
    const cv::Mat picture =
        cv::imread((fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "QuillPNG" / name).string(), cv::IMREAD_GRAYSCALE);
    if (picture.empty() || picture.size() != plain.size() || picture.size() != searched.size()) continue;
    plainIsAPicture = plainIsAPicture || cv::norm(picture, plain, cv::NORM_INF) == 0;
    cv::Mat stretched = picture.clone();
    for (auto it = stretched.begin<uint8_t>(); it != stretched.end<uint8_t>(); ++it)
      *it = static_cast<uint8_t>(std::clamp(static_cast<float>(*it * 1.5) - 128.0f, 0.0f, 255.0f));
    const cv::Mat framed = searched != stretched;
    searchedIsFramed = searchedIsFramed ||
                       (cv::countNonZero(framed) > 2 * (80 + 60) && cv::countNonZero(framed & (searched != 200)) == 0);
  }
  EXPECT_TRUE(plainIsAPicture) << "\"Kinect2\" shows no picture of the sequence";
  EXPECT_TRUE(searchedIsFramed) << "\"Kinect\" shows no stretched picture with two framed places";
}

// SIGTERM ends the template experiment with code 0 whatever it meets: from the moment the program
// holds the signal (its launcher's first step), through the start-up (the display, the window and its
// context), the loading of the shared programs and fields and the experiment's own start, to its
// search loop, on headless windows and on OpenCV's own (Qt on the render thread, whose key wait blocks
// after the first picture). The runs go side by side, each signalled once: at steps from 0 to a few
// seconds after it holds the signal, and once its loop has searched a picture. The program proper
// runs with the heap's large pages asked for.
TEST(TemplateMatchRun, SigtermAtAnyMomentOfTheRunEndsItWithZero) {
  constexpr int kOnceSearched = -1;
  struct Moment {
    int milliseconds;  // after the program holds the signal, or kOnceSearched
    bool highgui;
  };
  const Moment moments[] = {{0, false},    {1, false},    {3, false},    {10, false},   {30, false},
                            {60, false},   {120, false},  {250, false},  {500, false},  {1000, false},
                            {2000, false}, {4000, false}, {kOnceSearched, false},       {250, true},
                            {2000, true},  {kOnceSearched, true}};
  struct Run {
    Moment moment{};
    std::string outputPath;
    pid_t pid = -1;
    bool held = false, largePages = false;
    std::optional<int> code;  // nothing: ended by a signal, or not in time
    std::string output;
  };
  std::vector<Run> runs;
  // Every child is started before any thread of the test's own: a fork beside running threads could
  // copy a lock one of them holds.
  const bool xdotool = !oxu::test::RunCommand("command -v xdotool").empty();
  for (const Moment& moment : moments) {
    if (moment.highgui && !xdotool) continue;
    const std::string name = "oxu_template_sigterm_e2e_" + std::to_string(getpid()) + "_" + std::to_string(runs.size());
    Run& run = runs.emplace_back();
    run.moment = moment;
    run.outputPath = (fs::temp_directory_path() / (name + ".log")).string();
    const std::vector<std::string> environment =
        With(kHeadlessSim, {"OXU_SCENE=Part_KinectTemplateMatch", moment.highgui ? "OXU_WINDOWS=highgui" : ""});
    run.pid = oxu::test::StartChild(OXU_PROGRAM, run.outputPath, [&] {
      if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
      for (const std::string& entry : environment)
        if (!entry.empty()) putenv(const_cast<char*>(entry.c_str()));
    });
    if (run.pid <= 0) break;
  }
  std::vector<std::thread> signallers;
  for (Run& run : runs) {
    if (run.pid <= 0) continue;
    signallers.emplace_back([&run] {
      run.held = oxu::test::WaitUntilSignalHeld(run.pid, SIGTERM, std::chrono::seconds(60));
      std::optional<int> ended;
      bool running = run.held;
      if (running && run.moment.milliseconds == kOnceSearched && run.moment.highgui) {
        // Its lines wait in the output's buffer while its key wait blocks: the window the search
        // shows its picture in tells (on the shared display: the test sends it no key).
        running = !oxu::test::WaitForWindow("", "^Kinect2$", run.pid, std::chrono::seconds(120)).empty();
      } else if (running && run.moment.milliseconds == kOnceSearched) {
        running = oxu::test::WaitUntilReady(
            run.pid, [&] { return StrongMatches(oxu::test::ReadTextFile(run.outputPath)) > 0; },
            std::chrono::seconds(120), &ended);
      }
      if (running && run.moment.milliseconds == kOnceSearched) {
        run.largePages = oxu::test::ReadTextFile("/proc/" + std::to_string(run.pid) + "/environ")
                             .find(std::string("GLIBC_TUNABLES=glibc.malloc.hugetlb=1") + '\0') != std::string::npos;
      } else if (running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(run.moment.milliseconds));
      }
      if (running) {
        run.code = oxu::test::StopChild(run.pid, SIGTERM, std::chrono::seconds(60));
      } else if (!ended) {
        // It ended before it was signalled, or never held the signal: reaped here, and failed.
        const std::optional<int> status = oxu::test::WaitForChild(run.pid, std::chrono::seconds(60));
        if (!status) oxu::test::KillChild(run.pid);
      }
      run.output = oxu::test::ReadTextFile(run.outputPath);
      fs::remove(run.outputPath);
    });
  }
  for (std::thread& signaller : signallers) signaller.join();
  bool metBeforeItsSearch = false;
  for (const Run& run : runs) {
    SCOPED_TRACE((run.moment.milliseconds == kOnceSearched ? std::string("once it has searched a picture")
                                                           : std::to_string(run.moment.milliseconds) +
                                                                 " ms after it holds SIGTERM") +
                 (run.moment.highgui ? ", OpenCV's windows" : ", headless windows"));
    ASSERT_GT(run.pid, 0) << "not started";
    EXPECT_TRUE(run.held) << "the program never held SIGTERM\n" << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    metBeforeItsSearch = metBeforeItsSearch || run.output.find("width: ") == std::string::npos;
    if (run.moment.milliseconds == kOnceSearched) {
      EXPECT_TRUE(run.largePages) << "the program proper runs without GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    }
  }
  EXPECT_TRUE(metBeforeItsSearch) << "every run was signalled after its search began";
}

// With no picture of the sequence that can be read, the template experiment says so in one line and
// ends with code 1, where it would otherwise walk an empty sequence for ever (the headless waits
// return at once).
TEST(TemplateMatchRun, WithNoReadablePictureEndsWithOneAfterOneLine) {
  const ScratchTree tree;
  const fs::path drive = tree.Bin() / ".." / "c";
  fs::create_directories(drive / "temp");
  fs::copy_file(fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "temp" / "template2.png", drive / "temp" / "template2.png");
  const fs::path pictures = drive / "QuillPNG";
  struct Case {
    const char* name;
    bool cutShort;  // else the folder is empty
  };
  for (const Case& c : {Case{"an empty folder", false}, Case{"every picture cut short", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    if (c.cutShort) {
      for (int k = 1; k <= 30; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "stream%03d_00001RGB.png", k);
        std::ofstream(pictures / name) << oxu::test::ReadTextFile(
                                              (fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "QuillPNG" / name).string())
                                              .substr(0, 60);
      }
    }
    const ProgramRun run = RunProgram(With(kHeadlessSim, {"OXU_SCENE=Part_KinectTemplateMatch"}), "", tree.Bin());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    size_t lines = 0;
    for (size_t at = run.output.find("Template match: "); at != std::string::npos;
         at = run.output.find("Template match: ", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << run.output;
    EXPECT_NE(run.output.find("Template match: none of the pictures c://QuillPNG//stream%03d_00001RGB.png, 1 to 30, "
                              "can be read\n"),
              std::string::npos)
        << run.output;
    // Every other line is the start-up's: the image library adds none of its own for the 30 reads.
    EXPECT_EQ(oxu::test::ForeignLines(run.output, {"Template match: "}), std::vector<std::string>()) << run.output;
  }
}

// With one picture of the sequence there, the experiment searches it on every pass and names each
// missing picture once, in the first pass; nothing else is said, however many passes go by (the
// image library's warning for each missing file used to come on every pass).
TEST(TemplateMatchRun, WithOnePictureThereEachMissingOneIsNamedOnceAndNothingElseSpeaks) {
  const ScratchTree tree;
  const fs::path drive = tree.Bin() / ".." / "c";
  const fs::path generated = fs::path(OXU_RUNTIME_BIN) / ".." / "c";
  fs::create_directories(drive / "temp");
  fs::create_directories(drive / "QuillPNG");
  fs::copy_file(generated / "temp" / "template2.png", drive / "temp" / "template2.png");
  fs::copy_file(generated / "QuillPNG" / "stream005_00001RGB.png", drive / "QuillPNG" / "stream005_00001RGB.png");
  const fs::path base = fs::temp_directory_path() / ("oxu_template_one_e2e_" + std::to_string(getpid()));
  const std::string outputPath = base.string() + ".log";
  const std::vector<std::string> environment = With(kHeadlessSim, {"OXU_SCENE=Part_KinectTemplateMatch"});
  const fs::path bin = tree.Bin();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ASSERT_GT(pid, 0);
  // A pass finds the marker up to eight times: over 24 strong matches are four passes at least.
  std::optional<int> ended;
  const bool running = oxu::test::WaitUntilReady(
      pid, [&] { return StrongMatches(oxu::test::ReadTextFile(outputPath)) > 24; }, std::chrono::seconds(120), &ended);
  const std::optional<int> code = ended ? std::nullopt : oxu::test::StopChild(pid, SIGTERM, std::chrono::seconds(60));
  const std::string output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  ASSERT_TRUE(running) << output;
  EXPECT_EQ(code, 0) << output;
  for (int k = 1; k <= 30; ++k) {
    char line[96];
    std::snprintf(line, sizeof line, "Template match: c://QuillPNG//stream%03d_00001RGB.png: cannot be read: cannot be opened (", k);
    size_t count = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++count;
    EXPECT_EQ(count, k == 5 ? 0u : 1u) << line;
  }
  EXPECT_EQ(oxu::test::ForeignLines(output, {"Template match: ", "width: ", "match: "}), std::vector<std::string>())
      << output;
}

// A slider preset that names no trackbar of the recorder (a wrong letter case, a misspelling) would
// be dropped, and the take recorded with the band where it starts: the run is refused before it
// begins, in one line naming the name, and the folder keeps its earlier take.
TEST(KinectRecorderRun, APresetThatNamesNoTrackbarEndsWithTwoBeforeAnythingIsWritten) {
  const ScratchTree tree;
  const fs::path folder = tree.Recordings() / "2";
  struct Case {
    const char* presets;
    const char* line;
  };
  const Case cases[] = {
      {"OXU_TRACKBARS=far=200", "OXU_TRACKBARS: \"far\" is not a trackbar of Part_KinectRecorder (its trackbars: Near, "
                                "Far, Error, iBlobSize)\n"},
      {"OXU_TRACKBARS=Far=200,Nera=10", "OXU_TRACKBARS: \"Nera\" is not a trackbar of Part_KinectRecorder (its "
                                        "trackbars: Near, Far, Error, iBlobSize)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presets);
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int k = 0; k < 2; ++k)
      for (const char* prefix : {"D_", "Dv"}) std::ofstream(folder / FrameName(prefix, k)) << "an earlier take";
    const std::map<std::string, std::string> before = FramesIn(folder);
    // The take command of docs/test-hooks.md, the preset spelt wrong.
    const ProgramRun run = RunProgram(
        With(kHeadlessSim, {c.presets, "OXU_KEYS=a,b,b", "OXU_SCENE=Part_KinectRecorder"}), "2\n", tree.Bin());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output, c.line);
    EXPECT_EQ(FramesIn(folder), before);
  }
}

}  // namespace
