/*
 * Pins the random generator's exact values, its repeatability from a seed and the separate state
 * of each thread.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Random, FirstValuesFromStateOne) {
    oxu::RandomGenerator g;
    // The state starts at 1, so the first step gives 214013 + 2531011 = 2745024, and 2745024 >> 16
    // is 41.
    EXPECT_EQ(g.Next(), 41);
    EXPECT_EQ(g.Next(), 18467);
    EXPECT_EQ(g.Next(), 6334);
}

TEST(Random, SeedRestartsTheSequenceAndValuesStayInRange) {
    oxu::SeedRandom(1234);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) first.push_back(oxu::NextRandom());
    oxu::SeedRandom(1234);
    for (int i = 0; i < 1000; ++i) {
        int v = oxu::NextRandom();
        ASSERT_EQ(v, first[i]);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, oxu::kRandomMax);
    }
}

TEST(Random, StateWrapsAroundAt32Bits) {
    oxu::RandomGenerator g;
    g.Seed(0xFFFFFFFFu);
    // 0xFFFFFFFF * 214013 + 2531011 modulo 2^32 = 2316998 -> (2316998 >> 16) & 0x7FFF = 35
    EXPECT_EQ(g.Next(), 35);
}

TEST(Random, EachThreadStartsAtOneAndSeedsOnlyItself) {
    // Seeding this thread before the other one starts would make a shared state show: the other
    // would not begin with 41.
    oxu::SeedRandom(99);
    int other[3] = {};
    std::thread t([&] {
        for (int& v : other) v = oxu::NextRandom();
        oxu::SeedRandom(7);
    });
    t.join();
    EXPECT_EQ(other[0], 41);
    EXPECT_EQ(other[1], 18467);
    EXPECT_EQ(other[2], 6334);

    oxu::RandomGenerator expected;
    expected.Seed(99);
    EXPECT_EQ(oxu::NextRandom(), expected.Next());
}

}  // namespace
