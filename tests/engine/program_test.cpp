// The program `oxu` as a whole: started without the dialog (OXU_AUTORUN), it opens the window
// titled "Oxu Brenlo 3D - " and ends with exit code 0 on Escape; a renderer that cannot start ends
// it with a non-zero code instead of leaving the main loop running without a window (a context that
// lacks what the program calls, with a line naming what is missing and the start-up, desktop or
// headset, that found it); without a display it ends with code 1 and one line before anything runs;
// full screen covers the display from its origin.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/VirtualDisplay.h"

namespace {

constexpr const char* kProgram = "./oxu";

using oxu::test::KillChild;
using oxu::test::RunCommand;
using oxu::test::WaitForChild;

// Starts the program with extra environment entries; its output goes to outputPath.
pid_t Launch(const std::vector<std::string>& environment, const std::string& outputPath) {
  return oxu::test::StartChild(kProgram, outputPath, [&] {
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
}

std::string OutputPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("oxu_program_test_") + name + "_" + std::to_string(getpid()) + ".log"))
      .string();
}

// Runs the program with extra environment entries for up to `seconds` (a bound on a hang, not on
// speed: a sanitizer build on a busy machine can take minutes to start): its wait status (nothing
// when it was still running and had to be killed), its output in *log.
std::optional<int> RunToItsEnd(const std::vector<std::string>& environment, const char* name, int seconds,
                               std::string* log) {
  const std::string output = OutputPath(name);
  const pid_t pid = Launch(environment, output);
  std::optional<int> status;
  if (pid > 0) status = WaitForChild(pid, std::chrono::seconds(seconds));
  if (pid > 0 && !status) KillChild(pid);
  *log = oxu::test::ReadTextFile(output);
  std::filesystem::remove(output);
  return status;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kProgram, X_OK) != 0) GTEST_SKIP() << "the program oxu is not built";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

// On a virtual display of the test's own: on a display shared with other tests a window one of
// their programs maps could take the focus, and with it the key, between the moment xdotool aims it
// at this window and the moment the server delivers it.
TEST_F(ProgramTest, EscapeInTheWindowEndsTheProgramWithCodeZero) {
  if (RunCommand("command -v xdotool").empty() || !oxu::test::VirtualDisplay::Installed()) {
    GTEST_SKIP() << "xdotool or Xvfb is not installed";
  }
  const oxu::test::VirtualDisplay display(640, 480);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::string output = OutputPath("escape");
  const pid_t pid = Launch({"OXU_AUTORUN=320x180", display.Setting()}, output);
  ASSERT_GT(pid, 0);
  // The waits below only bound a hang: a sanitizer build on a busy machine can take minutes to start.
  const std::string window =
      oxu::test::WaitForWindow(display.Name(), "Oxu Brenlo 3D - ", pid, std::chrono::seconds(150));
  if (window.empty()) {
    KillChild(pid);
    FAIL() << "no window titled \"Oxu Brenlo 3D - \"\n" << oxu::test::ReadTextFile(output);
  }
  EXPECT_EQ(RunCommand(oxu::test::OnDisplay(display.Name(), "xdotool getwindowname " + window)), "Oxu Brenlo 3D - ");
  std::optional<int> status;
  // The window is the child's, found by its process id, and the key is sent to it; until the main
  // loop sees it, it is sent again now and then.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!status && std::chrono::steady_clock::now() < giveUp) {
    RunCommand(oxu::test::OnDisplay(display.Name(), "xdotool key --window " + window + " Escape 2>/dev/null"));
    status = WaitForChild(pid, std::chrono::milliseconds(500));
  }
  if (!status) KillChild(pid);
  const std::string log = oxu::test::ReadTextFile(output);
  std::filesystem::remove(output);
  ASSERT_TRUE(status.has_value()) << "the program did not end on Escape\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << "\n" << log;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << log;
  EXPECT_NE(log.find("vkey : 41"), std::string::npos) << log;
}

// Without a display the program can open it says so in one line, naming the display and xvfb-run,
// and ends with code 1 before the dialog, the renderer or any capture: SDL is left to choose its
// driver (none forced), so its offscreen fallback, which would play the show in no window at all, is
// what the check has to refuse. With the dialog to show, Qt would abort where it cannot connect. A
// driver named (SDL_VIDEODRIVER) that opens no window is the cause even beside a display that answers.
struct NoDisplayCase {
  const char* name;
  std::vector<std::string> settings;  // besides the display's; "-NAME" unsets NAME, "+NAME" keeps the test's
  std::string line;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {
 protected:
  void SetUp() override {
    if (access(kProgram, X_OK) != 0) GTEST_SKIP() << "the program oxu is not built";
  }
};

constexpr const char* kXvfbRun = "; to play without a display, run the program under xvfb-run (xvfb-run -a ./oxu)\n";
// An X display no server answers: its socket is missing.
constexpr const char* kSilentDisplay = ":9999";

TEST_P(NoDisplayTest, EndsWithOneLineAndCodeOneBeforeAnythingRuns) {
  const NoDisplayCase& c = GetParam();
  if (std::filesystem::exists("/tmp/.X11-unix/X9999")) GTEST_SKIP() << "a server answers on :9999";
  std::vector<std::string> kept;
  for (const std::string& entry : c.settings) {
    if (entry[0] != '+') continue;
    const char* value = std::getenv(entry.c_str() + 1);
    if (!value || !*value) GTEST_SKIP() << entry.substr(1) << " is not set here";
    kept.push_back(entry.substr(1) + "=" + value);
  }
  const std::string capture = OutputPath((std::string(c.name) + "_capture").c_str());
  const std::string output = OutputPath(c.name);
  const pid_t pid = oxu::test::StartChild(kProgram, output, [&] {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QT_QPA_PLATFORM", "OXU_AUTORUN"}) {
      unsetenv(name);
    }
    for (const std::string& entry : kept) putenv(const_cast<char*>(entry.c_str()));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OXU_SCENE", "Part_Boxes", 1);
    setenv("OXU_FIXED_STEP", "0.5", 1);
    setenv("OXU_CAPTURE", (capture + ":0.5").c_str(), 1);
    for (const std::string& entry : c.settings) {
      if (entry[0] == '-') {
        unsetenv(entry.c_str() + 1);
      } else if (entry[0] != '+') {
        putenv(const_cast<char*>(entry.c_str()));
      }
    }
  });
  ASSERT_GT(pid, 0);
  const std::optional<int> status = WaitForChild(pid, std::chrono::seconds(120));
  if (!status) KillChild(pid);
  const std::string log = oxu::test::ReadTextFile(output);
  std::filesystem::remove(output);
  ASSERT_TRUE(status.has_value()) << "the program kept running without a display\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status << "\n" << log;
  EXPECT_EQ(WEXITSTATUS(*status), 1) << log;
  EXPECT_EQ(log, c.line + kXvfbRun);
  EXPECT_FALSE(std::filesystem::exists(capture)) << "a capture was written";
  std::filesystem::remove_all(capture);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"Unset", {"OXU_AUTORUN=320x180"},
                      "Display: there is none to open a window on (DISPLAY is not set)"},
        NoDisplayCase{"UnsetWithTheDialog", {}, "Display: there is none to open a window on (DISPLAY is not set)"},
        NoDisplayCase{"Silent", {"OXU_AUTORUN=320x180", std::string("DISPLAY=") + kSilentDisplay},
                      "Display: the X display \":9999\" (DISPLAY) does not answer"},
        NoDisplayCase{"SilentWithTheDialog", {std::string("DISPLAY=") + kSilentDisplay},
                      "Display: the X display \":9999\" (DISPLAY) does not answer"},
        NoDisplayCase{"Empty", {"OXU_AUTORUN=320x180", "DISPLAY="},
                      "Display: there is none to open a window on (DISPLAY is empty)"},
        // The display answers, but the driver named is not the one that would open it.
        NoDisplayCase{"WaylandDriverBesideAnX", {"OXU_AUTORUN=320x180", "+DISPLAY", "SDL_VIDEODRIVER=wayland"},
                      "Display: SDL's video driver \"wayland\" (SDL_VIDEODRIVER) opens no window: WAYLAND_DISPLAY is "
                      "not set"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

// Full screen covers the display from its origin, also on an X server without a window manager
// (which leaves a window where it is asked for): on a virtual display of its own, whose size the
// full-screen window takes, the window stands at 0, 0.
TEST_F(ProgramTest, FullScreenCoversTheDisplayFromItsOrigin) {
  if (RunCommand("command -v xdotool").empty() || !oxu::test::VirtualDisplay::Installed()) {
    GTEST_SKIP() << "xdotool or Xvfb is not installed";
  }
  // A small virtual display of the test's own, no window manager on it; the show's window appears
  // as its start-up begins, and the program is stopped once the window is measured.
  const oxu::test::VirtualDisplay display(320, 240);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::string output = OutputPath("fullscreen");
  const pid_t pid = Launch({"OXU_AUTORUN=fullscreen", "SDL_AUDIODRIVER=dummy", display.Setting()}, output);
  ASSERT_GT(pid, 0);
  const std::string window =
      oxu::test::WaitForWindow(display.Name(), "^Oxu Brenlo 3D - $", pid, std::chrono::seconds(120));
  const std::string geometry =
      window.empty() ? ""
                     : RunCommand(oxu::test::OnDisplay(display.Name(), "xdotool getwindowgeometry " + window + " 2>&1"));
  KillChild(pid);
  const std::string log = oxu::test::ReadTextFile(output);
  std::filesystem::remove(output);
  EXPECT_NE(geometry.find("Position: 0,0 "), std::string::npos) << geometry << "\n" << log;
  EXPECT_NE(geometry.find("Geometry: 320x240"), std::string::npos) << geometry << "\n" << log;
}

TEST_F(ProgramTest, AContextWithoutComputeShadersOrImageCopiesEndsTheProgramNamingThem) {
  // Mesa's settings lower the context's version and take the two extensions away.
  if (RunCommand("glxinfo -B 2>/dev/null | grep 'OpenGL version string'").find("Mesa") == std::string::npos) {
    GTEST_SKIP() << "the driver is not Mesa (or glxinfo is missing)";
  }
  std::string log;
  const std::optional<int> status = RunToItsEnd({"OXU_AUTORUN=320x180", "MESA_GL_VERSION_OVERRIDE=4.2COMPAT",
                                                 "MESA_EXTENSION_OVERRIDE=-GL_ARB_compute_shader -GL_ARB_copy_image"},
                                                "nocompute", 240, &log);
  ASSERT_TRUE(status.has_value()) << "the program kept running\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << "\n" << log;
  EXPECT_NE(WEXITSTATUS(*status), 0) << log;
  for (const char* text : {"VREngine2::BInitNoVR - The OpenGL context (4.2",
                           "compute shaders (OpenGL 4.3 or GL_ARB_compute_shader)",
                           "image copies (OpenGL 4.3 or GL_ARB_copy_image)"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
}

TEST_F(ProgramTest, OnTheHeadsetTheContextCheckNamesTheStereoStartUp) {
  if (RunCommand("glxinfo -B 2>/dev/null | grep 'OpenGL version string'").find("Mesa") == std::string::npos) {
    GTEST_SKIP() << "the driver is not Mesa (or glxinfo is missing)";
  }
  std::string log;
  const std::optional<int> status =
      RunToItsEnd({"OXU_AUTORUN=320x180", "OXU_VR=sim", "MESA_GL_VERSION_OVERRIDE=4.2COMPAT",
                   "MESA_EXTENSION_OVERRIDE=-GL_ARB_compute_shader"},
                  "vrnocompute", 60, &log);
  ASSERT_TRUE(status.has_value()) << "the program kept running\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << "\n" << log;
  EXPECT_NE(WEXITSTATUS(*status), 0) << log;
  EXPECT_NE(log.find("VREngine2::BInit - The OpenGL context (4.2"), std::string::npos) << log;
  EXPECT_EQ(log.find("BInitNoVR"), std::string::npos) << log;
}

}  // namespace
