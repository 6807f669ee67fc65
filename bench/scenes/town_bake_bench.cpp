// Times the town clouds' bakes as the program runs them (OXU_TOOL=BakeTownAO, 700 x 700 and 6 views;
// OXU_TOOL=BakeTown2AO, 2000 x 2000 and 520 views), each from the launch to its exit, over the cloud
// the content generator wrote (the quarter needs OXU_TOOL=CropTownPoints and its copy first, as
// PrepareTownClouds does). Reported: seconds per bake.
//
// Run from a Release build under a display, with the content made and the town chain prepared once:
// xvfb-run -a build/release/bench/scenes/town_bake_bench
#include <benchmark/benchmark.h>

#include "bench/scenes/ProgramRun.h"

namespace {

void BM_Bake(benchmark::State& state, const char* tool) {
  for (auto _ : state) {
    const double start = oxu::bench::Seconds();
    if (!oxu::bench::RunProgram({std::string("OXU_TOOL=") + tool}, [](const char*, double) {})) {
      state.SkipWithError("the tool did not end with code 0");
      return;
    }
    state.SetIterationTime(oxu::bench::Seconds() - start);
  }
}

BENCHMARK_CAPTURE(BM_Bake, BakeTownAO, "BakeTownAO")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Bake, BakeTown2AO, "BakeTown2AO")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
