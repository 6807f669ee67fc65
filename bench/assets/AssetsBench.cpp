// Asset loading and particle sampling, side by side on one generated mesh: a grid of 560 x 560
// vertices with texture coordinates and normals, written once as an OBJ text file of about 50 MB and
// as an ".objb" file with its quantized cache.
//   ObjLoad/Ours vs ObjLoad/TinyObjLoader: the same OBJ file, both from disk (page cache).
//   Objb/RawRead vs Objb/CacheRead: the same mesh, full-precision file vs quantized cache, from the
//   page cache and (_Cold) with the file's pages evicted before every load.
//   TextureObject/Sample: samples per second drawn onto a 1024 x 1024 texel grid.
#include <benchmark/benchmark.h>

#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

#include "assets/BinaryReader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"

namespace {

constexpr int kGrid = 560;

struct Files {
  std::filesystem::path folder;
  std::string obj, objb;
  size_t objBytes = 0;
};

// Standard output off for the duration of a load: the loaders print a line or two per load.
struct Quiet {
  std::streambuf* saved = std::cout.rdbuf();
  std::ostringstream sink;
  Quiet() { std::cout.rdbuf(sink.rdbuf()); }
  ~Quiet() { std::cout.rdbuf(saved); }
};

const Files& MeshFiles() {
  static const Files files = [] {
    Files f;
    f.folder = std::filesystem::temp_directory_path() / ("oxu_assets_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(f.folder);
    f.obj = (f.folder / "grid.obj").string();
    f.objb = (f.folder / "grid.objb").string();
    auto height = [](int i, int j) { return 0.3f * std::sin(0.05f * i) * std::cos(0.07f * j); };
    {
      std::FILE* out = std::fopen(f.obj.c_str(), "w");
      std::fprintf(out, "# generated grid\no grid\n");
      for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) std::fprintf(out, "v %.6f %.6f %.6f\n", i * 0.01f, height(i, j), j * 0.01f);
      for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) std::fprintf(out, "vt %.6f %.6f\n", i / float(kGrid - 1), j / float(kGrid - 1));
      for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
          const float nx = -0.3f * 0.05f * std::cos(0.05f * i), nz = 0.02f * std::sin(0.07f * j);
          const float l = std::sqrt(nx * nx + 1 + nz * nz);
          std::fprintf(out, "vn %.6f %.6f %.6f\n", nx / l, 1 / l, nz / l);
        }
      for (int i = 0; i + 1 < kGrid; ++i)
        for (int j = 0; j + 1 < kGrid; ++j) {
          const int a = i * kGrid + j + 1, b = a + 1, c = a + kGrid, d = c + 1;
          std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, b, b, b);
          std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, c, c, c, d, d, d);
        }
      std::fclose(out);
      f.objBytes = std::filesystem::file_size(f.obj);
    }
    {
      oxu::BinaryWriter out;
      const int v = kGrid * kGrid, t = 2 * (kGrid - 1) * (kGrid - 1);
      out.Write<int32_t>(1);
      out.Write<int32_t>(1);
      out.Write<int32_t>(1);
      out.Write<int32_t>(v);
      out.Write<int32_t>(3 * t);
      for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
          out.Write(i * 0.01f);
          out.Write(height(i, j));
          out.Write(j * 0.01f);
        }
      for (int k = 0; k < v; ++k) {
        out.Write(0.0f);
        out.Write(1.0f);
        out.Write(0.0f);
      }
      for (int k = 0; k < v; ++k) {
        out.Write(std::sin(0.001f * k));
        out.Write(0.5f);
        out.Write(-0.5f);
      }
      for (int i = 0; i + 1 < kGrid; ++i)
        for (int j = 0; j + 1 < kGrid; ++j) {
          const int a = i * kGrid + j, b = a + 1, c = a + kGrid, d = c + 1;
          for (int k : {a, c, b, b, c, d}) out.Write<int32_t>(k);
        }
      oxu::WriteWholeFile(f.objb, out.Bytes(), nullptr);
      Quiet quiet;
      TMesh mesh;
      mesh.LoadObjb(f.objb, 1.0f, false, MeshUpload::CpuOnly);  // writes the cache
    }
    return f;
  }();
  return files;
}

void BM_ObjLoad_Ours(benchmark::State& state) {
  const Files& f = MeshFiles();
  for (auto _ : state) {
    Quiet quiet;
    TMesh mesh;
    if (!mesh.LoadObj(f.obj, false, MeshUpload::CpuOnly)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.objBytes));
}

void BM_ObjLoad_TinyObjLoader(benchmark::State& state) {
  const Files& f = MeshFiles();
  for (auto _ : state) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, f.obj.c_str())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(attrib.vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.objBytes));
}

void BM_Objb_RawRead(benchmark::State& state) {
  const Files& f = MeshFiles();
  for (auto _ : state) {
    Quiet quiet;
    TMesh mesh;
    if (!mesh.LoadObjb(f.objb, 1.0f, true, MeshUpload::CpuOnly)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(mesh.groups[0].positions.get());
  }
  state.counters["vertices"] = kGrid * kGrid;
}

void BM_Objb_CacheRead(benchmark::State& state) {
  const Files& f = MeshFiles();
  for (auto _ : state) {
    TMesh mesh;
    if (!mesh.LoadObjbCompressed(f.objb + "comp", MeshUpload::CpuOnly)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(mesh.groups[0].positions.get());
  }
  state.counters["vertices"] = kGrid * kGrid;
}

// Drops the file's pages from the page cache (only this file's), so the next read comes from disk.
void Evict(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The same two reads with the file evicted from the page cache before every load.
void BM_Objb_RawRead_Cold(benchmark::State& state) {
  const Files& f = MeshFiles();
  for (auto _ : state) {
    state.PauseTiming();
    Evict(f.objb);
    state.ResumeTiming();
    Quiet quiet;
    TMesh mesh;
    if (!mesh.LoadObjb(f.objb, 1.0f, true, MeshUpload::CpuOnly)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(mesh.groups[0].positions.get());
  }
}

void BM_Objb_CacheRead_Cold(benchmark::State& state) {
  const Files& f = MeshFiles();
  for (auto _ : state) {
    state.PauseTiming();
    Evict(f.objb + "comp");
    state.ResumeTiming();
    TMesh mesh;
    if (!mesh.LoadObjbCompressed(f.objb + "comp", MeshUpload::CpuOnly)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(mesh.groups[0].positions.get());
  }
}

void BM_TextureObject_Sample(benchmark::State& state) {
  const Files& f = MeshFiles();
  TextureObject source;
  source.AllocateArrays(1024, 1024);
  {
    Quiet quiet;
    source.mesh.LoadObjb(f.objb, 1.0f, false, MeshUpload::CpuOnly);
  }
  const int triangles = source.mesh.groups[0].indexCount / 3;
  source.density = 1.0f;
  const TVector everywhere(1e6f, 1e6f, 1e6f);
  for (auto _ : state) {
    Quiet quiet;
    source.SampleMesh(4, 1, TVector(1, 1, 1), -everywhere, everywhere);  // four draws per triangle
    benchmark::DoNotOptimize(source.positions.get());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * triangles);
}

}  // namespace

BENCHMARK(BM_ObjLoad_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjLoad_TinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Objb_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Objb_CacheRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Objb_RawRead_Cold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Objb_CacheRead_Cold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TextureObject_Sample)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MeshFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(MeshFiles().folder);
  return 0;
}
