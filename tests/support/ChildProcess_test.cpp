// How many runs a test starts side by side: its own number, or fewer where OXU_E2E_RUNS_AT_ONCE asks
// for fewer; never none (a test stepping through its runs by that number would never end). Which items
// of a table a share of it plays where OXU_E2E_SHARD splits it, and how the runs go side by side.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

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

// The shares deal the items out costliest first, each to the share least loaded so far: together they
// hold every item once, and a share past the items holds none; a setting not of the form k/n with k
// below n plays the whole table.
TEST(ShardItemsTest, DealsTheCostliestFirstToTheLeastLoadedShare) {
  const std::vector<double> costs = {5, 1, 4, 2, 3};
  struct Case {
    const char* setting;  // nullptr: not set
    std::vector<size_t> expected;
  };
  const std::vector<size_t> all = {0, 2, 4, 3, 1};
  const Case cases[] = {{nullptr, all},  {"0/1", all},      {"0/2", {0, 3, 1}}, {"1/2", {2, 4}}, {"0/5", {0}},
                        {"4/5", {1}},    {"2/2", all},      {"1/0", all},       {"1/2x", all},   {"", all},
                        {"one/two", all}, {"-1/2", all}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(not set)");
    if (c.setting) {
      setenv("OXU_E2E_SHARD", c.setting, 1);
    } else {
      unsetenv("OXU_E2E_SHARD");
    }
    EXPECT_EQ(oxu::test::ShardItems(costs), c.expected);
  }
  setenv("OXU_E2E_SHARD", "3/4", 1);
  EXPECT_TRUE(oxu::test::ShardItems({7, 7}).empty());
  EXPECT_TRUE(oxu::test::ShardItems({}).empty());
  unsetenv("OXU_E2E_SHARD");
}

}  // namespace

// Side by side: every item is run once, never more at a time than asked, and a run that takes long
// holds up no other (the rest finish on the other threads while the first still waits).
TEST(RunSideBySideTest, RunsEachItemOnceAtMostSoManyAtATimeAndALongRunHoldsUpNone) {
  struct Case {
    size_t count, most, atATime;  // atATime: the most that may run at once
  };
  for (const Case c : {Case{7, 3, 3}, Case{2, 5, 2}, Case{4, 0, 1}, Case{0, 4, 0}}) {
    SCOPED_TRACE(std::to_string(c.count) + " items, at most " + std::to_string(c.most));
    std::vector<int> calls(c.count, 0);
    std::atomic<size_t> running{0}, largest{0}, finished{0};
    std::atomic<bool> othersDone{c.count <= 1 || c.most <= 1};
    oxu::test::RunSideBySide(c.count, c.most, [&](size_t k) {
      ++calls[k];
      const size_t now = ++running;
      for (size_t seen = largest; now > seen && !largest.compare_exchange_weak(seen, now);) {
      }
      if (k == 0) {
        // The first item waits (up to 10 s) until every other item has finished.
        for (int i = 0; i < 1000 && !othersDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(othersDone) << "the other items waited for the first";
      } else if (++finished == c.count - 1) {
        othersDone = true;
      }
      --running;
    });
    EXPECT_EQ(calls, std::vector<int>(c.count, 1));
    EXPECT_LE(largest, c.atATime);
  }
}
