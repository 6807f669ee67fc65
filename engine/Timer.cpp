/*
 * Each reading swaps the current counter into its timer's baseline and converts the ticks since
 * the old one to seconds.
 */
#include "engine/Timer.h"

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace {

std::atomic<float> elapsedSeconds{0.0f};
std::atomic<int64_t> elapsedPrevious{0};
std::atomic<int64_t> stepPrevious{0};

}  // namespace

float GetElapsedTime() {
    const int64_t now = oxu::PerformanceCounter();
    const int64_t previous = elapsedPrevious.exchange(now);
    const float step = static_cast<float>(now - previous) /
                       static_cast<float>(oxu::PerformanceFrequency());
    // fetch_add returns the sum before the addition, so step is added again: 2.0 with a step of
    // 0.5 gives 2.5.
    return elapsedSeconds.fetch_add(step) + step;
}

float GetDeltaTime() {
    const int64_t now = oxu::PerformanceCounter();
    const int64_t previous = stepPrevious.exchange(now);
    return static_cast<float>(static_cast<double>(now - previous) /
                              static_cast<double>(oxu::PerformanceFrequency()));
}

void ResetElapsedTime() {
    elapsedSeconds.store(0.0f);
    // Without a new baseline, the next reading would add the time before the reset.
    elapsedPrevious.store(oxu::PerformanceCounter());
}

void ResetDeltaTime() { stepPrevious.store(oxu::PerformanceCounter()); }
