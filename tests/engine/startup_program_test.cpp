// The program's start-up as a whole: Esc in the start-up dialog ends the program with exit code 0
// before the renderer opens anything, and a malformed OXU_AUTORUN ends it at once with one line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

constexpr const char* kProgram = "./oxu";

// Starts the program with OXU_AUTORUN set to `autorun` (unset when null); output to `outputPath`.
pid_t Launch(const char* autorun, const std::string& outputPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (autorun)
            setenv("OXU_AUTORUN", autorun, 1);
        else
            unsetenv("OXU_AUTORUN");
        unsetenv("QT_QPA_PLATFORM");  // the dialog goes on the X display, where xdotool sees it
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (std::FILE* out = std::freopen(outputPath.c_str(), "w", stdout)) dup2(fileno(out), STDERR_FILENO);
        execl(kProgram, kProgram, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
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
    const std::string window =
        RunCommand("timeout 20 xdotool search --sync --name '^ +Oxu Brenlo 3D$' 2>/dev/null | head -n 1");
    if (window.empty()) {
        WaitFor(pid, std::chrono::milliseconds(0));
        FAIL() << "the start-up dialog did not appear; output:\n" << ReadFile(output);
    }
    RunCommand("xdotool windowfocus --sync " + window + " key Escape 2>/dev/null");
    const auto status = WaitFor(pid, std::chrono::seconds(20));
    ASSERT_TRUE(status) << "the program did not end on Esc";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::string text = ReadFile(output);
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
    EXPECT_EQ(ReadFile(output),
              "OXU_AUTORUN: \"1280*720\" is neither \"fullscreen\" nor a size WxH from 1x1 to "
              "16384x16384\n");
}

}  // namespace
