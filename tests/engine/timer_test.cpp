// The frame timers: one program-wide baseline each, seconds from the platform counter.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Timer.h"
#include "platform/Clock.h"

namespace {

// Checks two independent clocks, one giving the time since its last reading and one the time since
// its last reset, with short sleeps and loose upper bounds for busy machines.
TEST(Timer, StepTimerMeasuresFromItsPreviousReadingOrReset) {
    // Its result is dropped: this interval reaches back to whatever ran earlier in the process.
    GetDeltaTime();
    const float quick = GetDeltaTime();
    EXPECT_GE(quick, 0.0f);
    EXPECT_LT(quick, 0.05f);
    ResetDeltaTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const float slept = GetDeltaTime();
    // One millisecond below the sleep, as slack for rounding.
    EXPECT_GE(slept, 0.019f);
    EXPECT_LT(slept, 5.0f);
    EXPECT_LT(GetDeltaTime(), slept) << "each reading starts a new interval";
}

TEST(Timer, ElapsedTimerAccumulatesUntilReset) {
    const float a = GetElapsedTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const float b = GetElapsedTime();
    EXPECT_GT(b, a);
    ResetElapsedTime();
    const float c = GetElapsedTime();
    EXPECT_GE(c, 0.0f);
    EXPECT_LT(c, 0.05f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(GetElapsedTime(), c + 0.009f);
}

TEST(Timer, ElapsedTimerIsIndependentOfTheStepTimer) {
    ResetElapsedTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reading the step timer must not restart the other one.
    GetDeltaTime();
    GetDeltaTime();
    EXPECT_GE(GetElapsedTime(), 0.009f);
}

}  // namespace
