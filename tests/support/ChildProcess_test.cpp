// How many runs a test starts side by side: its own number, or fewer where OXU_E2E_RUNS_AT_ONCE asks
// for fewer; never none (a test stepping through its runs by that number would never end).
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <string>

namespace {

TEST(RunsAtOnceTest, FollowsTheSettingUpToTheTestsOwnNumber) {
  struct Case {
    const char* setting;  // nullptr: not set
    size_t most;
    size_t expected;
  };
  const Case cases[] = {{nullptr, 4, 4}, {"2", 4, 2}, {"1", 3, 1},  {"4", 4, 4},   {"9", 4, 4},  {"0", 4, 4},
                        {"-3", 4, 4},    {"", 4, 4},  {"two", 4, 4}, {"2x", 4, 4}, {nullptr, 0, 1}, {"3", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(not set)") + ", at most " + std::to_string(c.most));
    if (c.setting) {
      setenv("OXU_E2E_RUNS_AT_ONCE", c.setting, 1);
    } else {
      unsetenv("OXU_E2E_RUNS_AT_ONCE");
    }
    EXPECT_EQ(oxu::test::RunsAtOnce(c.most), c.expected);
  }
  unsetenv("OXU_E2E_RUNS_AT_ONCE");
}

}  // namespace
