// The program's random generator: a linear congruential generator with per-thread state.
//
// Every thread starts at state 1. SeedRandom(s) sets the calling thread's state only, so a seed set on a
// loader thread leaves the render thread's sequence alone. NextRandom() advances
// state := state * 214013 + 2531011 (32-bit wrap-around) and returns (state >> 16) & 0x7FFF, 0..32767.
// The camera cuts, particle layouts and scene noise depend on these exact sequences.
// Any thread may call these; each thread sees only its own state.
#pragma once
#include <cstdint>

namespace oxu {

constexpr int kRandomMax = 0x7FFF;

// One generator state, for objects that keep a sequence of their own.
struct RandomGenerator {
    uint32_t state = 1;
    void Seed(uint32_t seed) { state = seed; }
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

void SeedRandom(uint32_t seed);
int NextRandom();

}  // namespace oxu
