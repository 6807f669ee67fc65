/*
 * Builds a swirling vector field as the curl of a smooth noise potential and writes it as raw
 * floats. One pass fills the potential, a second differentiates it and records each z slice's
 * longest vector, and a third scales everything by the overall maximum. The passes must run in
 * this order, since differentiation reads neighbouring slices.
 */
#include "content/VelocityField.h"

#include <cmath>

#include "content/BinaryWriter.h"
#include "content/Noise.h"
#include "platform/ParallelFor.h"

namespace content {

std::vector<float> BuildCurlField(int nx, int ny, int nz, int threads) {
    if (nx < 1 || ny < 1 || nz < 1) return {};
    const size_t count = static_cast<size_t>(nx) * ny * nz;
    // Vector potential, three noise fields sampled on the grid; the same spacing on every axis so the
    // swirls are round (the field is twice as tall as it is wide and deep).
    std::vector<float> potential(3 * count);
    const float frequency = 3.0f / 128.0f;
    // Widening z first keeps the whole product in size_t. In a 128 x 256 grid, (1, 2, 3) gives (3
    // x 256 + 2) x 128 + 1 = 98561.
    auto index = [&](int x, int y, int z) { return (static_cast<size_t>(z) * ny + y) * nx + x; };
    oxu::ParallelFor(nz, threads, [&](int z) {
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                float px = x * frequency, py = y * frequency, pz = z * frequency;
                size_t i = 3 * index(x, y, z);
                potential[i] = FractalNoise(px, py, pz, 2, 1201);
                // The shifted coordinates and separate seeds keep the three components unrelated;
                // equal components would confine the curl to one plane.
                potential[i + 1] = FractalNoise(px + 31.7f, py - 12.3f, pz + 5.1f, 2, 1202);
                potential[i + 2] = FractalNoise(px - 8.9f, py + 27.4f, pz - 19.6f, 2, 1203);
            }
    });
    // Central differences inside, one-sided at the faces.
    auto derivative = [&](int c, int x, int y, int z, int axis) {
        int lo[3] = {x, y, z}, hi[3] = {x, y, z};
        const int size[3] = {nx, ny, nz};
        if (lo[axis] > 0) --lo[axis];
        if (hi[axis] < size[axis] - 1) ++hi[axis];
        // The span is 2 inside, 1 at a face and 0 on an axis one texel long, where the slope
        // counts as zero.
        int span = hi[axis] - lo[axis];
        if (span == 0) return 0.0f;
        return (potential[3 * index(hi[0], hi[1], hi[2]) + c] - potential[3 * index(lo[0], lo[1], lo[2]) + c]) / span;
    };
    std::vector<float> field(3 * count);
    std::vector<float> slabMax(nz, 0.0f);
    oxu::ParallelFor(nz, threads, [&](int z) {
        float longest = 0.0f;
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                float vx = derivative(2, x, y, z, 1) - derivative(1, x, y, z, 2);
                float vy = derivative(0, x, y, z, 2) - derivative(2, x, y, z, 0);
                float vz = derivative(1, x, y, z, 0) - derivative(0, x, y, z, 1);
                size_t i = 3 * index(x, y, z);
                field[i] = vx;
                field[i + 1] = vy;
                field[i + 2] = vz;
                longest = std::fmax(longest, std::sqrt(vx * vx + vy * vy + vz * vz));
            }
        // Each slice stores its maximum in its own element, so the threads need no lock.
        slabMax[z] = longest;
    });
    float longest = 0.0f;
    for (float m : slabMax) longest = std::fmax(longest, m);
    // A field that is zero throughout, such as a 1 x 1 x 1 grid, skips the division. One common
    // factor keeps directions and relative lengths, so the field stays free of divergence.
    if (longest > 0.0f) {
        const float scale = 1.0f / longest;
        oxu::ParallelFor(nz, threads, [&](int z) {
            float* slab = field.data() + 3 * static_cast<size_t>(z) * nx * ny;
            for (size_t i = 0; i < 3 * static_cast<size_t>(nx) * ny; ++i) slab[i] *= scale;
        });
    }
    return field;
}

bool WriteVelocityField(const std::string& path, int nx, int ny, int nz, int threads) {
    std::vector<float> field = BuildCurlField(nx, ny, nz, threads);
    return WriteFileBytes(path, field.data(), field.size() * sizeof(float));
}

}  // namespace content
