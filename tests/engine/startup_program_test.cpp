// The program's start-up as a whole: Esc, SIGINT and SIGTERM during the start-up dialog end the
// program with exit code 0 before the renderer opens anything, and a malformed OXU_AUTORUN ends it at
// once with one line. The dialog's run puts no line of Qt's or SDL's on the console, without
// XDG_RUNTIME_DIR and with a TMPDIR that is not there. The dialog shows on a virtual display of the
// test's own, where no other test's window can take the Escape sent to it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"

namespace {

constexpr const char* kProgram = "./oxu";
// How long a program that should end is given before the test calls it hung: a sanitizer build on a
// busy machine can take well over 20 s just to start.
constexpr std::chrono::seconds kEndWait(120);

using oxu::test::RunCommand;

// Starts the program with OXU_AUTORUN set to `autorun` (unset when null), on the X display `display`
// (the environment's when empty); output to `outputPath`.
pid_t Launch(const char* autorun, const std::string& outputPath, const std::string& display = "") {
    return oxu::test::StartChild(kProgram, outputPath, [autorun, &outputPath, &display] {
        if (autorun)
            setenv("OXU_AUTORUN", autorun, 1);
        else
            unsetenv("OXU_AUTORUN");
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");  // the dialog goes on the X display, where xdotool sees it
        // As under su, a service or a container: Qt and the window systems' libraries would warn on
        // every start. And a TMPDIR naming a folder that is not there, where Qt would make its own
        // runtime folder at the file system's root.
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", (outputPath + ".missing/tmp").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    });
}

// Waits up to timeout for the child; the child is killed when it is still running then.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const std::optional<int> status = oxu::test::WaitForChild(pid, timeout);
    if (!status) oxu::test::KillChild(pid);
    return status;
}

class StartupProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kProgram, X_OK) != 0) GTEST_SKIP() << "the program oxu is not built";
    }
    oxu::test::TempDir dir;
};

// Starts the program with the start-up dialog on the X display `display` and waits for the dialog's
// window. Returns false (the child ended) when the dialog does not appear.
::testing::AssertionResult LaunchDialog(const std::string& display, const std::string& output, pid_t* pid,
                                        std::string* window) {
    *pid = Launch(nullptr, output, display);
    // This child's window whose caption starts with six spaces (the show's window is "Oxu Brenlo 3D - ").
    *window = oxu::test::WaitForWindow(display, "^      [^ ].*Oxu Brenlo 3D", *pid, std::chrono::seconds(120));
    if (!window->empty()) return ::testing::AssertionSuccess();
    const std::optional<int> status = WaitFor(*pid, std::chrono::milliseconds(0));
    return ::testing::AssertionFailure() << "the start-up dialog did not appear in 120 s ("
                                         << (status ? "the program ended, wait status " + std::to_string(*status)
                                                    : std::string("the program was still running"))
                                         << "); output:\n"
                                         << oxu::test::ReadTextFile(output);
}

// The program ended with exit code 0 and neither the renderer nor the engine started; the console
// holds no line of its libraries' (a session warning such as Qt's on XDG_RUNTIME_DIR).
void ExpectQuitBeforeAnything(const std::optional<int>& status, const std::string& output) {
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::string text = oxu::test::ReadTextFile(output);
    EXPECT_EQ(text.find("Vertex loading"), std::string::npos) << "the renderer started:\n" << text;
    EXPECT_EQ(text.find("Audio"), std::string::npos) << "the engine started:\n" << text;
    EXPECT_EQ(oxu::test::ForeignLines(text, {}), std::vector<std::string>{}) << text;
}

// Each case on a virtual display of its own (a dialog's size at most), made as the case starts.
class StartupDialogProgramTest : public StartupProgramTest {
protected:
    void SetUp() override {
        StartupProgramTest::SetUp();
        if (IsSkipped()) return;
        if (!oxu::test::VirtualDisplay::Installed() || RunCommand("command -v xdotool").empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        display.emplace(800, 600);
        ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
    }
    std::optional<oxu::test::VirtualDisplay> display;
};

TEST_F(StartupDialogProgramTest, EscapeQuitsWithCodeZeroBeforeAnyWindow) {
    const std::string output = dir.File("dialog.log");
    pid_t pid = -1;
    std::string window;
    ASSERT_TRUE(LaunchDialog(display->Name(), output, &pid, &window));
    RunCommand(
        oxu::test::OnDisplay(display->Name(), "xdotool windowfocus --sync " + window + " key Escape 2>/dev/null"));
    ExpectQuitBeforeAnything(WaitFor(pid, kEndWait), output);
}

TEST_F(StartupDialogProgramTest, InterruptAndTerminateQuitWithCodeZeroBeforeAnyWindow) {
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        const std::string output = dir.File(std::string("signal") + std::to_string(number) + ".log");
        pid_t pid = -1;
        std::string window;
        ASSERT_TRUE(LaunchDialog(display->Name(), output, &pid, &window));
        ASSERT_EQ(kill(pid, number), 0);
        ExpectQuitBeforeAnything(WaitFor(pid, kEndWait), output);
    }
}

TEST_F(StartupProgramTest, MalformedAutorunEndsAtOnceWithOneLine) {
    const std::string output = dir.File("autorun.log");
    const pid_t pid = Launch("1280*720", output);
    const auto status = WaitFor(pid, kEndWait);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_EQ(oxu::test::ReadTextFile(output),
              "OXU_AUTORUN: \"1280*720\" is neither \"fullscreen\" nor a size WxH from 1x1 to "
              "16384x16384\n");
}

}  // namespace
