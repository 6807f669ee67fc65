/*
 * Integer hashing supplies repeatable random bits, and gradient noise uses them to pick a
 * direction at each corner of a unit lattice, blending the eight corners around a point. Fractal
 * noise sums such layers.
 */
#include "content/Noise.h"

#include <cmath>

namespace content {

uint32_t Hash(uint32_t value, uint32_t seed) {
    // Unsigned arithmetic wraps, and each step is reversible, so under one seed different values
    // never collide.
    uint32_t h = value * 0x9E3779B1u + seed * 0x85EBCA77u + 0x165667B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

uint32_t Hash(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = Hash(static_cast<uint32_t>(x), seed);
    // Each coordinate is mixed with the hash so far, so swapping x and y gives different input.
    h = Hash(static_cast<uint32_t>(y) ^ h, seed + 0x632BE5ABu);
    return Hash(static_cast<uint32_t>(z) ^ h, seed + 0x1B873593u);
}

// Keeps 24 bits, which a float holds exactly: the largest result is 16777215 / 16777216, still
// below 1.
float HashUnit(uint32_t value, uint32_t seed) { return static_cast<float>(Hash(value, seed) >> 8) * (1.0f / 16777216.0f); }

float HashSigned(uint32_t value, uint32_t seed) { return HashUnit(value, seed) * 2.0f - 1.0f; }

namespace {

// Maps 0, 0.5 and 1 to themselves with zero slope and curvature at both ends, so neighbouring
// cells join without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// One of twelve cube-edge gradients, dotted with the offset.
float GradientDot(uint32_t h, float x, float y, float z) {
    switch (h % 12u) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x + z;
        case 5: return -x + z;
        case 6: return x - z;
        case 7: return -x - z;
        case 8: return y + z;
        case 9: return -y + z;
        case 10: return y - z;
        default: return -y - z;
    }
}

}  // namespace

float GradientNoise(float x, float y, float z, uint32_t seed) {
    // Floor, not truncation, keeps offsets in the cell for negatives: -0.25 gives cell -1 and
    // offset 0.75.
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
    float dx = x - fx, dy = y - fy, dz = z - fz;
    float u = Fade(dx), v = Fade(dy), w = Fade(dz);
    auto corner = [&](int cx, int cy, int cz) {
        return GradientDot(Hash(ix + cx, iy + cy, iz + cz, seed), dx - cx, dy - cy, dz - cz);
    };
    float x00 = Lerp(corner(0, 0, 0), corner(1, 0, 0), u);
    float x10 = Lerp(corner(0, 1, 0), corner(1, 1, 0), u);
    float x01 = Lerp(corner(0, 0, 1), corner(1, 0, 1), u);
    float x11 = Lerp(corner(0, 1, 1), corner(1, 1, 1), u);
    return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float FractalNoise(float x, float y, float z, int octaves, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed so the layers differ. The sum is not normalised: four
        // octaves have weights totalling 1.875.
        sum += amplitude * GradientNoise(x, y, z, seed + static_cast<uint32_t>(o) * 1013u);
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

}  // namespace content
