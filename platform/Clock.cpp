/*
 * Reads the monotonic clock as nanoseconds, so setting the system time does not shift it.
 */
#include "platform/Clock.h"

#include <ctime>

namespace oxu {

int64_t PerformanceCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t PerformanceFrequency() { return 1000000000; }

}  // namespace oxu
