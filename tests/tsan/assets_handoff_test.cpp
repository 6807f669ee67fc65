// Loader-thread hand-offs of the asset types: meshes loaded from one path by several threads at once
// (the cache is written and published while others read it), particle sources sampled on loader
// threads and read by the joining thread, and recording frames decoded on several threads while
// another writes to std::cerr.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iostream>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/DepthRecording.h"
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

namespace {

// An uncompressed TIFF of three 8-bit channels in one strip at stripOffset (the pixels follow the
// directory; an offset past the end makes a frame whose data cannot be read). Written by hand: the
// image library's encoders bring in other libraries' threads and locks that this suite is not about.
std::vector<uint8_t> RgbTiff(const std::vector<uint8_t>& rgb, uint16_t width, uint16_t height, uint32_t stripOffset) {
  oxu::BinaryWriter out;
  out.WriteArray(reinterpret_cast<const uint8_t*>("II"), 2);
  out.Write<uint16_t>(42);
  out.Write<uint32_t>(8);
  const uint32_t bitsAt = 8 + 2 + 10 * 12 + 4, pixelsAt = bitsAt + 6;
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[10] = {{256, 3, width},        {257, 3, height},   {258, 3, bitsAt},
                   {259, 3, 1},            {262, 3, 2},        {273, 4, stripOffset ? stripOffset : pixelsAt},
                   {277, 3, 3},            {278, 3, height},   {279, 4, 3u * width * height},
                   {284, 3, 1}};
  out.Write<uint16_t>(10);
  for (const auto& e : entries) {
    out.Write(e.tag);
    out.Write(e.type);
    out.Write<uint32_t>(e.tag == 258 ? 3 : 1);
    if (e.type == 3 && e.tag != 258) {
      out.Write<uint16_t>(static_cast<uint16_t>(e.value));
      out.Write<uint16_t>(0);
    } else {
      out.Write(e.value);
    }
  }
  out.Write<uint32_t>(0);
  for (int i = 0; i < 3; ++i) out.Write<uint16_t>(8);
  out.WriteArray(rgb.data(), rgb.size());
  return out.Bytes();
}

// The frame holds the file's pixels, red, green and blue as channels 2, 1 and 0 in memory.
bool HoldsPixels(const cv::Mat& frame, const std::vector<uint8_t>& rgb) {
  if (frame.empty() || frame.total() * 3 != rgb.size()) return false;
  for (size_t i = 0; i < frame.total(); ++i) {
    if (frame.ptr<cv::Vec3b>()[i] != cv::Vec3b(rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i])) return false;
  }
  return true;
}

}  // namespace

TEST(AssetsHandoffTest, RecordingFramesDecodeOnSeveralThreadsWhileAnotherWritesErrors) {
  const uint16_t width = 16, height = 12;
  std::vector<uint8_t> rgb(3u * width * height);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(7 * i);
  const std::vector<uint8_t> good = RgbTiff(rgb, width, height, 0);
  const std::vector<uint8_t> cut = RgbTiff(rgb, width, height, 0x40000000);
  testing::internal::CaptureStderr();
  std::atomic<bool> decoding{true};
  std::thread writer([&] {
    for (int line = 0; decoding.load(); ++line) std::cerr << "writer line " << line << std::endl;
  });
  std::vector<char> whole(4, 0);
  std::vector<std::thread> decoders;
  for (size_t t = 0; t < whole.size(); ++t) {
    decoders.emplace_back([&, t] {
      bool same = true;
      for (int round = 0; round < 20; ++round) {
        same = same && HoldsPixels(oxu::DecodeRecordingFrame(good.data(), good.size(), "good.tiff"), rgb);
        oxu::DecodeRecordingFrame(cut.data(), cut.size(), "cut.tiff");
      }
      whole[t] = same;
    });
  }
  for (std::thread& t : decoders) t.join();
  decoding = false;
  writer.join();
  const std::string errors = testing::internal::GetCapturedStderr();
  for (size_t t = 0; t < whole.size(); ++t) EXPECT_TRUE(whole[t]) << t;
  EXPECT_NE(errors.find("Recording: cut.tiff: cannot be decoded"), std::string::npos);
  EXPECT_NE(errors.find("writer line 0\n"), std::string::npos);
}
