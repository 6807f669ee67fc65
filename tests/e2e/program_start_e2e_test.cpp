// The program started from a folder other than its bin/: it plays its own runtime tree with the
// scene's real pictures, while the hooks' relative paths (a capture folder, the headless windows'
// folder, a recording the sensor plays) name folders of the caller's; started through a link too. A
// program copied out of its tree ends with code 1 and one line naming the folder it needs. And a
// SIGINT or SIGTERM sent as the start-up dialog shows ends the program with code 0 and no line of
// Qt's on the console.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PictureRegion.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;  // -1: killed at the deadline or ended by a signal
  std::string output;
};

// Runs `program` in the folder `from` with `environment` added, up to two minutes.
ProgramRun RunFrom(const fs::path& program, const fs::path& from, const std::vector<std::string>& environment) {
  const std::string outputPath = (from / "run.log").string();
  const pid_t pid = oxu::test::StartChild(program.c_str(), outputPath, [&] {
    if (chdir(from.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ProgramRun run;
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(120));
  if (!status) oxu::test::KillChild(pid);
  if (status && WIFEXITED(*status)) run.exitCode = WEXITSTATUS(*status);
  run.output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  return run;
}

// A pixel of the lit pedestal: the black the scene stands in, or a run whose programs and meshes
// were all missing, has none.
bool Lit(const cv::Vec3b& p) { return p[0] + p[1] + p[2] > 120; }

// Started through a link in a temporary folder, from that folder: the pedestal stands lit in the
// capture, which lands in the caller's folder, and no file of the scene is missing.
TEST(StartedElsewhere, PlaysItsOwnTreeAndACaptureGivenRelativeLandsInTheCallersFolder) {
  const oxu::test::TempDir caller;
  const fs::path link = caller.Path() / "oxu";
  fs::create_symlink(OXU_PROGRAM, link);
  const std::string shots = "shots_" + std::to_string(getpid());
  const ProgramRun run = RunFrom(link, caller.Path(),
                                 {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_SCENE=Part_Pedestal",
                                  "OXU_CAPTURE=" + shots + "/pedestal:0.5"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* missing : {"Cannot open", "missing", "cannot be"})
    EXPECT_EQ(run.output.find(missing), std::string::npos) << missing << "\n" << run.output;
  EXPECT_FALSE(fs::exists(fs::path(OXU_RUNTIME_BIN) / shots)) << "the capture went into the program's bin/";
  const cv::Mat picture = cv::imread((caller.Path() / shots / "pedestal" / "frame_0.5.png").string(), cv::IMREAD_COLOR);
  ASSERT_FALSE(picture.empty()) << run.output;
  const oxu::test::PictureRegion lit = oxu::test::FindPictureRegion(picture, Lit);
  EXPECT_GT(lit.count, 40) << oxu::test::Describe(lit);
  // The plinth and its ring stand in the middle of the picture.
  EXPECT_GT(lit.top, picture.rows / 4) << oxu::test::Describe(lit);
  EXPECT_LT(lit.bottom, picture.rows * 3 / 4) << oxu::test::Describe(lit);
}

// The headless windows' folder and the recording the sensor plays, both given relative: the
// infrared experiment plays the generated recording (through a link of the caller's) and leaves its
// windows' images in the caller's folder.
TEST(StartedElsewhere, TheWindowsFolderAndTheSensorsRecordingGivenRelativeAreTheCallers) {
  const oxu::test::TempDir caller;
  fs::create_directory_symlink(fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "kinect_recordings" / "1",
                               caller.Path() / "take");
  const ProgramRun run = RunFrom(OXU_PROGRAM, caller.Path(),
                                 {"OXU_AUTORUN=320x180", "OXU_SENSOR=file:take", "OXU_WINDOWS=headless",
                                  "OXU_WINDOWS_DIR=windows", "OXU_SCENE=Part_IRPost", "OXU_KEYS=a,b"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Sensor: "), std::string::npos) << run.output;
  for (const char* name : {"Other", "IR", "IRPost", "IRPost2", "IRRGB", "IRPostTrue"})
    EXPECT_FALSE(cv::imread((caller.Path() / "windows" / (std::string(name) + ".png")).string(),
                            cv::IMREAD_UNCHANGED)
                     .empty())
        << name << "\n"
        << run.output;
}

// The launcher and the program proper copied out of the tree: one line naming the tree's shaders/
// folder it needs beside its own folder, code 1, nothing else.
TEST(StartedElsewhere, AProgramCopiedWithoutItsTreeNamesTheFolderItNeedsAndEndsWithOne) {
  const oxu::test::TempDir caller;
  const fs::path bin = caller.Path() / "bin";
  fs::create_directory(bin);
  for (const char* name : {"oxu", "oxu-program"}) fs::copy_file(fs::path(OXU_PROGRAM).parent_path() / name, bin / name);
  const ProgramRun run = RunFrom(bin / "oxu", caller.Path(), {"OXU_AUTORUN=320x180", "OXU_SCENE=Part_Pedestal"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string start = "Runtime tree: none found: the program needs " + (caller.Path() / "shaders").string() + ",";
  EXPECT_EQ(run.output.substr(0, start.size()), start) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

// A SIGINT or SIGTERM held through the start-up reaches the dialog as it shows, or comes in its
// first moments on the screen: the program ends with code 0, and no line of Qt's (on a display
// without a window manager Qt's focus call for a dialog hidden before it was mapped drew an X error)
// reaches the console. Each signal, sent at once and at a few moments after, on a virtual display of
// the test's own, where the dialogs it shows take the keyboard focus from no window of the tests run
// beside it.
TEST(StartUpSignal, EndsWithZeroAndNoQtLineWhenTheDialogShows) {
  const oxu::test::VirtualDisplay display(1280, 1024);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const oxu::test::TempDir dir;
  for (int number : {SIGINT, SIGTERM}) {
    for (int delay : {0, 50, 100, 200, 300, 400}) {
      SCOPED_TRACE(std::string(strsignal(number)) + " after " + std::to_string(delay) + " ms");
      const std::string output = dir.File("start.log");
      const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, output, [&display] {
        if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
        setenv("DISPLAY", display.Name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("OXU_AUTORUN");
        unsetenv("QT_QPA_PLATFORM");
      });
      ASSERT_TRUE(oxu::test::WaitUntilSignalHeld(pid, number, std::chrono::seconds(60)));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      const std::optional<int> code = oxu::test::StopChild(pid, number, std::chrono::seconds(60));
      const std::string text = oxu::test::ReadTextFile(output);
      EXPECT_EQ(code, 0) << text;
      EXPECT_EQ(oxu::test::ForeignLines(text, {}), std::vector<std::string>{}) << text;
    }
  }
}

}  // namespace
