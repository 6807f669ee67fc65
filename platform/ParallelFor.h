// ParallelFor: runs body(i) for every i in [0, count) on up to `threads` std::threads, handing the
// indices out in order. Bodies must write disjoint outputs; the results then do not depend on the
// thread count or on timing.
#pragma once
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace oxu {

template <typename Body>
void ParallelFor(int count, int threads, Body&& body) {
    if (count <= 0) return;
    threads = std::max(1, std::min(threads, count));
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++) body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& thread : pool) thread.join();
}

}  // namespace oxu
