// A virtual display of a test's own: two made at once are two servers, each on a number of its own
// with the screen asked for, and each ends and is reaped with its object; a server that cannot start
// gives no name and leaves no process behind.
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "tests/support/ChildProcess.h"

namespace {

using oxu::test::VirtualDisplay;

// True when the test process has no child left, running or unreaped.
bool NoChildLeft() {
  int status = 0;
  return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST(VirtualDisplayTest, TwoAtOnceAreServersOfTheirOwnThatEndWithTheirObjects) {
  if (!VirtualDisplay::Installed() || oxu::test::RunCommand("command -v xdotool").empty())
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  ASSERT_TRUE(NoChildLeft());
  {
    const VirtualDisplay small(320, 240), wide(640, 200);
    ASSERT_FALSE(small.Name().empty());
    ASSERT_FALSE(wide.Name().empty());
    EXPECT_NE(small.Name(), wide.Name());
    EXPECT_EQ(small.Setting(), "DISPLAY=" + small.Name());
    for (const VirtualDisplay* display : {&small, &wide})
      EXPECT_EQ(display->Name().find_first_not_of("0123456789", 1), std::string::npos) << display->Name();
    EXPECT_EQ(oxu::test::RunCommand(oxu::test::OnDisplay(small.Name(), "xdotool getdisplaygeometry")), "320 240");
    EXPECT_EQ(oxu::test::RunCommand(oxu::test::OnDisplay(wide.Name(), "xdotool getdisplaygeometry")), "640 200");
    EXPECT_FALSE(NoChildLeft());
  }
  EXPECT_TRUE(NoChildLeft()) << "a server outlived its object, or was left unreaped";
}

TEST(VirtualDisplayTest, AServerThatCannotStartGivesNoNameAndLeavesNothing) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(NoChildLeft());
  {
    const VirtualDisplay none(0, 0);  // a screen Xvfb refuses
    EXPECT_EQ(none.Name(), "");
  }
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
