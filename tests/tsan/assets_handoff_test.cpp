// Loader-thread hand-offs of the asset types: meshes loaded from one path by several threads at once
// (the cache is written and published while others read it), and particle sources sampled on
// loader threads and read by the joining thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/TextureObject.h"

namespace {

std::string WriteGridMesh(const std::filesystem::path& folder) {
  oxu::BinaryWriter out;
  const int side = 40, v = side * side;
  out.Write<int32_t>(1);
  out.Write<int32_t>(1);
  out.Write<int32_t>(1);
  out.Write<int32_t>(v);
  out.Write<int32_t>(6 * (side - 1) * (side - 1));
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      out.Write(static_cast<float>(i));
      out.Write(static_cast<float>(j));
      out.Write(0.1f * static_cast<float>((i * j) % 7));
    }
  for (int k = 0; k < 6 * v; ++k) out.Write(0.5f);
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      const int a = i * side + j;
      for (int k : {a, a + side, a + 1, a + 1, a + side, a + side + 1}) out.Write<int32_t>(k);
    }
  const std::string path = (folder / "grid.objb").string();
  oxu::WriteWholeFile(path, out.Bytes(), nullptr);
  return path;
}

}  // namespace

TEST(AssetsHandoffTest, ConcurrentLoadsOfOnePathAndLoaderThreadSampling) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("oxu_tsan_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = WriteGridMesh(folder);
  const TVector lo(-1e6f, -1e6f, -1e6f), hi(1e6f, 1e6f, 1e6f);

  std::vector<TextureObject> sources(4);
  for (TextureObject& s : sources) s.AllocateArrays(64, 64);
  sources[1].loadScale = 2.0f;
  sources[3].forceRaw = true;
  std::vector<char> loaded(sources.size(), 0);  // one byte per thread; vector<bool> packs them into shared words
  std::vector<std::thread> loaders;
  testing::internal::CaptureStdout();
  for (size_t i = 0; i < sources.size(); ++i) {
    loaders.emplace_back([&, i] { loaded[i] = sources[i].LoadAndSample(path, 0, 0, 2, 1, TVector(1, 1, 1), lo, hi, -1.0f); });
  }
  for (std::thread& t : loaders) t.join();
  testing::internal::GetCapturedStdout();

  for (size_t i = 0; i < sources.size(); ++i) ASSERT_TRUE(loaded[i]) << i;
  EXPECT_EQ(sources[0].sampleCount, sources[2].sampleCount);
  EXPECT_EQ(std::vector<float>(sources[0].positions.get(), sources[0].positions.get() + 4 * 64 * 64),
            std::vector<float>(sources[2].positions.get(), sources[2].positions.get() + 4 * 64 * 64));
  const TMeshGroup& unit = sources[0].mesh.groups[0];
  const TMeshGroup& doubled = sources[1].mesh.groups[0];
  for (int k = 0; k < 3 * unit.vertexCount; ++k) ASSERT_FLOAT_EQ(doubled.positions[k], 2 * unit.positions[k]) << k;
  std::filesystem::remove_all(folder);
}
