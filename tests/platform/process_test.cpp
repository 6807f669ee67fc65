// Ending the process: the code given, except that a run marked failed (a test hook could not write
// its picture, or its exit report found work it never did) turns an exit with code 0 into code 1.
// Each case ends a forked child.
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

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

}  // namespace
