// The high-resolution performance counter behind the timer: a monotonic tick count and its rate.
// Any thread may call these.
#pragma once
#include <cstdint>

namespace oxu {

int64_t PerformanceCounter();    // ticks since an arbitrary fixed start
int64_t PerformanceFrequency();  // ticks per second

}  // namespace oxu
