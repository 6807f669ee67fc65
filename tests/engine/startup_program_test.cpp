// The program's start-up as a whole: Esc in the start-up dialog ends the program with exit code 0
// before the renderer opens anything, and a malformed OXU_AUTORUN ends it at once with one line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kProgram = "./oxu";

using oxu::test::RunCommand;

// Starts the program with OXU_AUTORUN set to `autorun` (unset when null); output to `outputPath`.
pid_t Launch(const char* autorun, const std::string& outputPath) {
    return oxu::test::StartChild(kProgram, outputPath, [autorun] {
        if (autorun)
            setenv("OXU_AUTORUN", autorun, 1);
        else
            unsetenv("OXU_AUTORUN");
        unsetenv("QT_QPA_PLATFORM");  // the dialog goes on the X display, where xdotool sees it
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

TEST_F(StartupProgramTest, EscapeInTheDialogQuitsWithCodeZeroBeforeAnyWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    if (RunCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    const std::string output = dir.File("dialog.log");
    const pid_t pid = Launch(nullptr, output);
    // The dialog's caption: the title after six spaces (the show's window adds " - ").
    const std::string window = oxu::test::WaitForWindow("^ +Oxu Brenlo 3D$", pid, std::chrono::seconds(60));
    if (window.empty()) {
        WaitFor(pid, std::chrono::milliseconds(0));
        FAIL() << "the start-up dialog did not appear; output:\n" << oxu::test::ReadTextFile(output);
    }
    RunCommand("xdotool windowfocus --sync " + window + " key Escape 2>/dev/null");
    const auto status = WaitFor(pid, std::chrono::seconds(20));
    ASSERT_TRUE(status) << "the program did not end on Esc";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::string text = oxu::test::ReadTextFile(output);
    EXPECT_EQ(text.find("Vertex loading"), std::string::npos) << "the renderer started:\n" << text;
    EXPECT_EQ(text.find("Audio"), std::string::npos) << "the engine started:\n" << text;
}

TEST_F(StartupProgramTest, MalformedAutorunEndsAtOnceWithOneLine) {
    const std::string output = dir.File("autorun.log");
    const pid_t pid = Launch("1280*720", output);
    const auto status = WaitFor(pid, std::chrono::seconds(20));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_EQ(oxu::test::ReadTextFile(output),
              "OXU_AUTORUN: \"1280*720\" is neither \"fullscreen\" nor a size WxH from 1x1 to "
              "16384x16384\n");
}

}  // namespace
