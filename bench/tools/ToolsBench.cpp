// Stroke polygon text loading: a generated file of a rippled grid's quads, 300 x 300 vertices and
// 299 x 299 faces of four "n//" items (about 5.5 MB), read from the page cache by LoadStrokePolygons.
// Reports the file's bytes per second and the faces per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tools/TStrokePolygon.h"

namespace {

constexpr int kGrid = 300;

struct StrokeFile {
  std::string path;
  size_t bytes = 0;
  size_t faces = 0;
};

const StrokeFile& File() {
  static const StrokeFile file = [] {
    StrokeFile f;
    const auto folder = std::filesystem::temp_directory_path() / ("oxu_tools_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    f.path = (folder / "strokes.obj").string();
    std::FILE* out = std::fopen(f.path.c_str(), "w");
    std::fprintf(out, "# stroke grid\n");
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j)
        std::fprintf(out, "v %.6f %.6f %.6f\n", i * 0.01f, j * 0.01f, 0.2f * std::sin(0.1f * i) * std::cos(0.13f * j));
    std::fprintf(out, "s 1\n");
    for (int i = 0; i + 1 < kGrid; ++i)
      for (int j = 0; j + 1 < kGrid; ++j) {
        const int a = i * kGrid + j + 1;
        std::fprintf(out, "f %d// %d// %d// %d//\n", a, a + 1, a + 1 + kGrid, a + kGrid);
        ++f.faces;
      }
    std::fclose(out);
    f.bytes = std::filesystem::file_size(f.path);
    return f;
  }();
  return file;
}

void BM_StrokePolygonLoad(benchmark::State& state) {
  const StrokeFile& file = File();
  TStrokePolygonList list;
  for (auto _ : state) {
    LoadStrokePolygons(list, file.path);
    benchmark::DoNotOptimize(list.data());
  }
  if (list.size() != file.faces) state.SkipWithError("wrong face count");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(state.iterations() * file.faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StrokePolygonLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(std::filesystem::path(File().path).parent_path());
  return 0;
}
