// BVH parse speed: the content's walking motion stretched to 1000 strides (13,500 frames of the
// 19-joint skeleton, about 6 MB of text), read by the motion loader from memory and from a file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "animation/bvhloader.h"
#include "content/FigureAssets.h"

namespace {

const std::string& LongMotion() {
  static const std::string text = [] {
    content::Gait gait = content::Gait::Walk();
    gait.strides = 1000;
    return content::MotionText(gait);
  }();
  return text;
}

// The loader's summary lines go nowhere while it is timed.
struct QuietOutput {
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ~QuietOutput() { std::cout.rdbuf(saved); }
};

void BM_BvhParse_Memory(benchmark::State& state) {
  const std::string& text = LongMotion();
  QuietOutput quiet;
  for (auto _ : state) {
    bvhloader motion("walk.bvh", text);
    benchmark::DoNotOptimize(motion.frameCount);
    quiet.sink.str("");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_BvhParse_File(benchmark::State& state) {
  const std::string& text = LongMotion();
  const std::string path = (std::filesystem::temp_directory_path() / "oxu_bench_walk.bvh").string();
  std::ofstream(path, std::ios::binary) << text;
  QuietOutput quiet;
  for (auto _ : state) {
    bvhloader motion(path);
    benchmark::DoNotOptimize(motion.frameCount);
    quiet.sink.str("");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_BvhParse_Memory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BvhParse_File)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
