// Ending the process: the code given, except that a run marked failed (a test hook could not write
// its picture, or its exit report found work it never did) turns an exit with code 0 into code 1,
// whatever another thread waits on; and the stop signals held until the program acts on them. Each
// case ends a forked child.
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "tests/support/ChildProcess.h"

namespace {

// The exit code of a child that runs `body` (which ends it); -1 when it did not exit normally.
template <typename Body>
int ChildExitCode(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) body();
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// An exit report that marks the run failed, as the capture report does for a time never reached.
void FailingReport() { oxu::MarkRunFailed(); }
void QuietReport() {}

TEST(ExitProcess, AFailedRunTurnsCodeZeroIntoOneAndKeepsOtherCodes) {
  struct Case {
    bool failed;
    void (*report)();
    int code;
    int expected;
  } cases[] = {{false, nullptr, 0, 0},      {false, nullptr, 3, 3},      {true, nullptr, 0, 1},
               {true, nullptr, 2, 2},       {false, FailingReport, 0, 1}, {false, FailingReport, 3, 3},
               {false, QuietReport, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "failed " << c.failed << ", report " << (c.report != nullptr) << ", code "
                                    << c.code);
    EXPECT_EQ(ChildExitCode([&] {
                if (c.failed) oxu::MarkRunFailed();
                oxu::SetExitReport(c.report);
                oxu::ExitProcess(c.code);
              }),
              c.expected);
  }
  // The mark is the child's own: this process is still unmarked.
  EXPECT_FALSE(oxu::RunFailed());
}

// A second thread ending the process while the first runs its exit report waits: the first one's
// report is made whole and its code stands.
TEST(ExitProcess, TheFirstThreadToEndTheProcessMakesItsReportAndGivesTheCode) {
  static std::atomic<bool> reporting{false};
  EXPECT_EQ(ChildExitCode([] {
              oxu::SetExitReport([] {
                reporting = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                oxu::MarkRunFailed();
              });
              std::thread other([] {
                while (!reporting) std::this_thread::yield();
                oxu::ExitProcess(5);
              });
              other.detach();
              oxu::ExitProcess(0);
            }),
            1);
}

// A thread waiting at a prompt holds standard input's lock for as long as it waits: ending the process
// from another thread (the main loop, after SIGTERM) ends it all the same, with what was printed.
TEST(ExitProcess, EndsTheProcessWhileAnotherThreadWaitsOnStandardInput) {
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (dup2(input[0], STDIN_FILENO) < 0 || dup2(output[1], STDOUT_FILENO) < 0) _exit(126);
    std::thread([] { std::fgetc(stdin); }).detach();
    // Long enough for the reader to be inside its read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("said\n");
    oxu::ExitProcess(3);
  }
  close(input[0]);
  close(output[1]);
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(30));
  if (!status) oxu::test::KillChild(pid);
  ASSERT_TRUE(status.has_value()) << "the process did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << *status;
  char printed[16] = {};
  EXPECT_EQ(read(output[0], printed, sizeof printed - 1), 5);
  EXPECT_STREQ(printed, "said\n");
  close(input[1]);
  close(output[0]);
}

std::atomic<int> delivered{0};

// SIGINT and SIGTERM held wait, where the system's default would end the process, and are delivered
// once released, to the handler in place by then.
TEST(StopSignals, AHeldSignalWaitsUntilReleasedAndMeetsTheHandlerThenInPlace) {
  for (const int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ChildExitCode([number] {
                oxu::HoldStopSignals();
                raise(number);
                struct sigaction action {};
                action.sa_handler = [](int received) { delivered = received; };
                sigemptyset(&action.sa_mask);
                sigaction(number, &action, nullptr);
                if (delivered != 0) _exit(2);
                oxu::ReleaseStopSignals();
                _exit(delivered == number ? 0 : 1);
              }),
              0);
  }
}

}  // namespace
