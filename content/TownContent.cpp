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

// Blocks of 20 x 20 units from x -60 to 60, rows bzFirst to bzEnd - 1 along z (row n from 20 n), two
// houses a block, their walls 3 to 3 + heightSpan and their roofs 1 to 1 + roofSpan units high.
void AddBlocks(std::vector<Patch>& patches, std::mt19937& random, int bzFirst, int bzEnd, float heightSpan,
               float roofSpan) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int bx = -3; bx < 3; ++bx)
    for (int bz = bzFirst; bz < bzEnd; ++bz) {
      const float x0 = bx * 20.0f + 3.0f, z0 = bz * 20.0f + 3.0f;
      for (int k = 0; k < 2; ++k) {
        const float w = 5 + 4 * unit(random), d = 5 + 3 * unit(random);
        const float h = 3 + heightSpan * unit(random), roof = 1 + roofSpan * unit(random);
        AddHouse(patches, x0 + k * 8.0f + unit(random), z0 + 4 * unit(random), w, d, h, roof);
      }
    }
}

// The old town: streets every 20 units, yards between them, over 120 x 120 units around the origin.
std::vector<Patch> TownPatches(std::mt19937& random) {
  std::vector<Patch> patches;
  patches.push_back({{-60, 0, -60}, {120, 0, 0}, {0, 0, 120}, 0.45f, 0.6f});
  AddBlocks(patches, random, -3, 3, 5.0f, 2.0f);
  return patches;
}

// The new quarter beyond the old town's +z edge, two rows of blocks from 60 to 100 units, and the
// road that leaves the town on the other side, from -60 to -100 units at x 0 to 10, outside the
// crop's quarter (x below -10): the lidar-tree scene flies on into the new quarter after it has
// passed the old town, while the cloud's box stays centred on the old town and the cropped quarter
// holds the old town's points alone. Its houses stay lower than the old town's tallest, so the box
// keeps its height.
std::vector<Patch> NewQuarterPatches(std::mt19937& random) {
  std::vector<Patch> patches;
  patches.push_back({{-60, 0, 60}, {120, 0, 0}, {0, 0, 40}, 0.45f, 0.6f});
  patches.push_back({{0, 0, -100}, {10, 0, 0}, {0, 0, 40}, 0.5f, 0.65f});
  AddBlocks(patches, random, 3, 5, 4.0f, 1.5f);
  return patches;
}

double TotalArea(const std::vector<Patch>& patches) {
  double total = 0;
  for (const Patch& p : patches) total += p.Area();
  return total;
}

// n points scanned from the patches, by area, each with its position (at the cloud's scale) and
// intensity.
std::vector<float> ScanPatches(const std::vector<Patch>& patches, int32_t n, std::mt19937& random) {
  std::vector<double> cumulative;
  double total = 0;
  for (const Patch& p : patches) cumulative.push_back(total += p.Area());
  std::vector<float> points(4 * static_cast<size_t>(n));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  for (int32_t i = 0; i < n; ++i) {
    const double pick = unit(random) * total;
    const size_t which = std::min(patches.size() - 1, static_cast<size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin()));
    const Patch& p = patches[which];
    const float u = static_cast<float>(unit(random)), v = static_cast<float>(unit(random));
    float* out = &points[4 * static_cast<size_t>(i)];
    for (int c = 0; c < 3; ++c) out[c] = kMetre * (p.corner[c] + u * p.a[c] + v * p.b[c] + noise(random));
    out[3] = p.low + (p.high - p.low) * static_cast<float>(unit(random));
  }
  return points;
}

}  // namespace

std::vector<std::string> TownCloudFiles(const ContentOptions& options) {
  return {options.root + "/newresources/smalltown.ascb", options.root + "/c/temp/smalltown.ascb"};
}

bool MakeTownClouds(const ContentOptions& options) {
  // The old town's points come from the one generator in the order they always had; the new
  // quarter's, at the same density, from a second one.
  std::mt19937 random(20260);
  const std::vector<Patch> oldTown = TownPatches(random);
  const int32_t oldCount =
      std::max<int32_t>(2000, static_cast<int32_t>(200000 * options.sceneFill));
  const std::vector<float> oldPoints = ScanPatches(oldTown, oldCount, random);
  std::mt19937 newRandom(20261);
  const std::vector<Patch> newQuarter = NewQuarterPatches(newRandom);
  const int32_t newCount =
      static_cast<int32_t>(oldCount * TotalArea(newQuarter) / TotalArea(oldTown));
  const std::vector<float> newPoints = ScanPatches(newQuarter, newCount, newRandom);

  // Spread evenly through the file, so that any first share of the cloud (a scene drawing part of
  // it) samples the old town and the new quarter alike.
  const int32_t n = oldCount + newCount;
  TPointCloud cloud;
  cloud.count = n;
  cloud.points = std::make_unique<float[]>(4 * static_cast<size_t>(n));
  cloud.colours = std::make_unique<float[]>(3 * static_cast<size_t>(n));
  size_t fromOld = 0, fromNew = 0;
  for (int32_t i = 0; i < n; ++i) {
    const bool takeNew =
        static_cast<int64_t>(i + 1) * newCount / n > static_cast<int64_t>(i) * newCount / n;
    const float* in = takeNew ? &newPoints[4 * fromNew++] : &oldPoints[4 * fromOld++];
    float* out = &cloud.points[4 * static_cast<size_t>(i)];
    std::copy(in, in + 4, out);
    for (int c = 0; c < 3; ++c) cloud.colours[3 * static_cast<size_t>(i) + c] = out[3];
  }
  const std::vector<std::string> files = TownCloudFiles(options);
  return cloud.Save(files[0]) && cloud.Save(files[1]);
}

}  // namespace content
