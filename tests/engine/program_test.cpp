// The program `oxu` as a whole: started without the dialog (OXU_AUTORUN), it opens the window
// titled "Oxu Brenlo 3D - " and ends with exit code 0 on Escape; a renderer that cannot start ends
// it with a non-zero code instead of leaving the main loop running without a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kProgram = "./oxu";

// Starts the program with extra environment entries; its output goes to outputPath.
pid_t Launch(const std::vector<std::string>& environment, const std::string& outputPath) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    if (std::FILE* out = std::freopen(outputPath.c_str(), "w", stdout)) {
      dup2(fileno(out), STDERR_FILENO);
    }
    execl(kProgram, kProgram, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits up to timeout for the child; its wait status, or nothing while it still runs.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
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
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

std::string OutputPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("oxu_program_test_") + name + "_" + std::to_string(getpid()) + ".log"))
      .string();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kProgram, X_OK) != 0) GTEST_SKIP() << "the program oxu is not built";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(ProgramTest, EscapeInTheWindowEndsTheProgramWithCodeZero) {
  if (RunCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  const std::string output = OutputPath("escape");
  const pid_t pid = Launch({"OXU_AUTORUN=320x180"}, output);
  ASSERT_GT(pid, 0);
  const std::string window =
      RunCommand("timeout 20 xdotool search --sync --all --pid " + std::to_string(pid) +
                 " --name 'Oxu Brenlo 3D - ' 2>/dev/null | head -n 1");
  if (window.empty()) {
    Kill(pid);
    FAIL() << "no window titled \"Oxu Brenlo 3D - \"\n" << ReadFile(output);
  }
  EXPECT_EQ(RunCommand("xdotool getwindowname " + window), "Oxu Brenlo 3D - ");
  std::optional<int> status;
  // Other tests may open windows with the same title on this display, so the window is found by
  // the child's process id and the key is sent to that window alone (not to whichever window has
  // the focus); until the main loop sees it, it is sent again now and then.
  for (int attempt = 0; attempt < 20 && !status; ++attempt) {
    RunCommand("xdotool key --window " + window + " Escape 2>/dev/null");
    status = WaitFor(pid, std::chrono::milliseconds(500));
  }
  if (!status) Kill(pid);
  const std::string log = ReadFile(output);
  std::filesystem::remove(output);
  ASSERT_TRUE(status.has_value()) << "the program did not end on Escape\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << "\n" << log;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << log;
  EXPECT_NE(log.find("vkey : 41"), std::string::npos) << log;
}

TEST_F(ProgramTest, ARendererThatCannotStartEndsTheProgramWithAnError) {
  const std::string output = OutputPath("nodisplay");
  const pid_t pid = Launch({"OXU_AUTORUN=320x180", "DISPLAY=:9999", "SDL_VIDEODRIVER=x11"}, output);
  ASSERT_GT(pid, 0);
  const std::optional<int> status = WaitFor(pid, std::chrono::seconds(20));
  if (!status) Kill(pid);
  const std::string log = ReadFile(output);
  std::filesystem::remove(output);
  ASSERT_TRUE(status.has_value()) << "the program kept running without a window\n" << log;
  ASSERT_TRUE(WIFEXITED(*status)) << log;
  EXPECT_NE(WEXITSTATUS(*status), 0) << log;
  EXPECT_NE(log.find("VREngine2::BInitNoVR - "), std::string::npos) << log;
}

}  // namespace
