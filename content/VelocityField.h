// The particles' velocity field, "velocity.dat": a divergence-free curl-noise field.
//
// Layout (little-endian, no header): nx x ny x nz texels of three float32 (the vector's x, y, z),
// x varying fastest, then y, then z. The show's field is 128 x 256 x 128, 50,331,648 bytes; the vectors
// are scaled so that the longest has length 1.
// CPU only; any thread may call these.
#pragma once
#include <string>
#include <vector>

namespace content {

constexpr int kVelocityWidth = 128;
constexpr int kVelocityHeight = 256;
constexpr int kVelocityDepth = 128;

std::vector<float> BuildCurlField(int nx, int ny, int nz, int threads);

bool WriteVelocityField(const std::string& path, int nx, int ny, int nz, int threads);

}  // namespace content
