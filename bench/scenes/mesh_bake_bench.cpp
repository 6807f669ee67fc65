// Times the walker occlusion baker as the program runs it (OXU_SCENE=Part_AOBaker): six walker meshes
// each loaded from OBJ text, baked from five views at 520 x 520 and written as ".objb", before the
// first frame. Reported: the seconds from one mesh's "=====> <file>" line to the next (the previous
// mesh's write, this mesh's load, the baker's set-up and its bake), their mean over meshes 2 to 6,
// the first mesh counted from the launch (start-up included), and the whole run to its exit.
//
// Run from a Release build under a display, with the content made (it rewrites the walkers'
// c/walkers2/mesh.0051.objb to mesh.0056.objb, as every run of the baker does):
// xvfb-run -a build/release/bench/scenes/mesh_bake_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/scenes/ProgramRun.h"

namespace {

void BM_WalkerBake(benchmark::State& state) {
  char folder[] = "/tmp/oxu_mesh_bake_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder for the preview picture");
    return;
  }
  const char* marker = "==============================================> ";
  std::vector<double> stamps;
  double whole = 0;
  for (auto _ : state) {
    stamps.clear();
    const double start = oxu::bench::Seconds();
    // The capture at 0.5 s of preview ends the run once the bakes are done.
    const bool ended = oxu::bench::RunProgram({"OXU_SCENE=Part_AOBaker", std::string("OXU_CAPTURE=") + folder + ":0.5"},
                                              [&](const char* line, double seconds) {
                                                if (std::strncmp(line, marker, std::strlen(marker)) == 0)
                                                  stamps.push_back(seconds);
                                              });
    whole = oxu::bench::Seconds() - start;
    if (!ended || stamps.size() < 2) {
      state.SkipWithError("the baker did not bake its meshes and end with code 0");
      return;
    }
    state.SetIterationTime((stamps.back() - stamps.front()) / static_cast<double>(stamps.size() - 1));
  }
  double longest = 0;
  for (size_t k = 1; k < stamps.size(); ++k) longest = std::max(longest, stamps[k] - stamps[k - 1]);
  state.counters["meshes"] = static_cast<double>(stamps.size());
  state.counters["mean_mesh_s"] = (stamps.back() - stamps.front()) / static_cast<double>(stamps.size() - 1);
  state.counters["longest_mesh_s"] = longest;
  state.counters["first_mesh_s"] = stamps.front();
  state.counters["whole_run_s"] = whole;
}

BENCHMARK(BM_WalkerBake)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
