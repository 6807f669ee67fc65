/*
 * Gives each thread its own generator, so calls need no locking.
 */
#include "platform/Random.h"

namespace oxu {

namespace {
thread_local RandomGenerator threadGenerator;
}

void SeedRandom(uint32_t seed) { threadGenerator.Seed(seed); }

int NextRandom() { return threadGenerator.Next(); }

}  // namespace oxu
