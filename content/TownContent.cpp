#include "content/TownContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "assets/TPointCloud.h"

namespace content {

namespace {

// The cloud is stored at the thousandth scale the town scenes' cameras fly at: 120 units of street
// plan are 0.12 units of cloud.
constexpr float kMetre = 0.001f;

// A surface patch the scanner sampled: a parallelogram corner + u a + v b, its share by area and
// the intensity range of its points.
struct Patch {
  float corner[3];
  float a[3];
  float b[3];
  float low, high;
  double Area() const {
    const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
    return std::sqrt(cx * cx + cy * cy + cz * cz);
  }
};

void AddHouse(std::vector<Patch>& patches, float x, float z, float w, float d, float h, float roof) {
  const float g = 0.0f;
  // Four walls.
  patches.push_back({{x, g, z}, {w, 0, 0}, {0, h, 0}, 0.25f, 0.45f});
  patches.push_back({{x, g, z + d}, {w, 0, 0}, {0, h, 0}, 0.25f, 0.45f});
  patches.push_back({{x, g, z}, {0, 0, d}, {0, h, 0}, 0.2f, 0.4f});
  patches.push_back({{x + w, g, z}, {0, 0, d}, {0, h, 0}, 0.2f, 0.4f});
  // A pitched roof along x: two slopes meeting at the ridge.
  patches.push_back({{x, h, z}, {w, 0, 0}, {0, roof, d * 0.5f}, 0.7f, 0.95f});
  patches.push_back({{x, h, z + d}, {w, 0, 0}, {0, roof, -d * 0.5f}, 0.7f, 0.95f});
}

std::vector<Patch> TownPatches(std::mt19937& random) {
  std::vector<Patch> patches;
  // Streets every 20 units, yards between them.
  patches.push_back({{-60, 0, -60}, {120, 0, 0}, {0, 0, 120}, 0.45f, 0.6f});
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int bx = -3; bx < 3; ++bx)
    for (int bz = -3; bz < 3; ++bz) {
      const float x0 = bx * 20.0f + 3.0f, z0 = bz * 20.0f + 3.0f;
      for (int k = 0; k < 2; ++k) {
        const float w = 5 + 4 * unit(random), d = 5 + 3 * unit(random);
        const float h = 3 + 5 * unit(random), roof = 1 + 2 * unit(random);
        AddHouse(patches, x0 + k * 8.0f + unit(random), z0 + 4 * unit(random), w, d, h, roof);
      }
    }
  return patches;
}

}  // namespace

std::vector<std::string> TownCloudFiles(const ContentOptions& options) {
  return {options.root + "/newresources/smalltown.ascb", options.root + "/c/temp/smalltown.ascb"};
}

bool MakeTownClouds(const ContentOptions& options) {
  std::mt19937 random(20260);
  const std::vector<Patch> patches = TownPatches(random);
  std::vector<double> cumulative;
  double total = 0;
  for (const Patch& p : patches) cumulative.push_back(total += p.Area());

  const int32_t n = std::max<int32_t>(2000, static_cast<int32_t>(200000 * options.sceneFill));
  TPointCloud cloud;
  cloud.count = n;
  cloud.points = std::make_unique<float[]>(4 * static_cast<size_t>(n));
  cloud.colours = std::make_unique<float[]>(3 * static_cast<size_t>(n));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  for (int32_t i = 0; i < n; ++i) {
    const double pick = unit(random) * total;
    const size_t which = std::min(patches.size() - 1, static_cast<size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin()));
    const Patch& p = patches[which];
    const float u = static_cast<float>(unit(random)), v = static_cast<float>(unit(random));
    float* out = &cloud.points[4 * static_cast<size_t>(i)];
    for (int c = 0; c < 3; ++c) out[c] = kMetre * (p.corner[c] + u * p.a[c] + v * p.b[c] + noise(random));
    out[3] = p.low + (p.high - p.low) * static_cast<float>(unit(random));
    for (int c = 0; c < 3; ++c) cloud.colours[3 * static_cast<size_t>(i) + c] = out[3];
  }
  const std::vector<std::string> files = TownCloudFiles(options);
  return cloud.Save(files[0]) && cloud.Save(files[1]);
}

}  // namespace content
