// Fixed hash noise for the generated content: integer hashes, white noise and 3-D gradient noise with
// a seed. Everything is a pure function of its arguments, so content made on any thread, in any order,
// comes out bit for bit the same.
#pragma once
#include <cstdint>

namespace content {

// A well-mixed 32-bit hash of one value and a seed.
uint32_t Hash(uint32_t value, uint32_t seed);
uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Uniform in [0, 1) and in [-1, 1) from a hash.
float HashUnit(uint32_t value, uint32_t seed);
float HashSigned(uint32_t value, uint32_t seed);

// Perlin-style gradient noise, about -1 to 1, smooth in x, y and z.
float GradientNoise(float x, float y, float z, uint32_t seed);

// Sum of `octaves` gradient-noise layers, each of double frequency and half amplitude.
float FractalNoise(float x, float y, float z, int octaves, uint32_t seed);

}  // namespace content
