// Ending the process: the code given, except that a run marked failed (a test hook could not write
// its picture) turns an exit with code 0 into code 1. Each case ends a forked child.
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

TEST(ExitProcess, AFailedRunTurnsCodeZeroIntoOneAndKeepsOtherCodes) {
  struct Case {
    bool failed;
    int code;
    int expected;
  } cases[] = {{false, 0, 0}, {false, 3, 3}, {true, 0, 1}, {true, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "failed " << c.failed << ", code " << c.code);
    EXPECT_EQ(ChildExitCode([&] {
                if (c.failed) oxu::MarkRunFailed();
                oxu::ExitProcess(c.code);
              }),
              c.expected);
  }
  // The mark is the child's own: this process is still unmarked.
  EXPECT_FALSE(oxu::RunFailed());
}

}  // namespace
