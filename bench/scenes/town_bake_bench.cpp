// Times the town clouds' bakes as the program runs them (OXU_TOOL=BakeTownAO, 700 x 700 and 6 views;
// OXU_TOOL=BakeTown2AO, 2000 x 2000 and 520 views), each from the launch to its exit, over the cloud
// the content generator wrote (the quarter needs OXU_TOOL=CropTownPoints and its copy first, as
// PrepareTownClouds does). Reported: seconds per bake.
//
// Run from a Release build under a display, with the content made and the town chain prepared once:
// xvfb-run -a build/release/bench/scenes/town_bake_bench
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// The program run with one tool from the runtime tree; false when it did not end with code 0.
bool RunTool(const char* tool) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    setenv("OXU_AUTORUN", "1280x720", 1);
    setenv("OXU_TOOL", tool, 1);
    setenv("OXU_WINDOWS", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execl(OXU_PROGRAM, OXU_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Bake(benchmark::State& state, const char* tool) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunTool(tool)) {
      state.SkipWithError("the tool did not end with code 0");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

BENCHMARK_CAPTURE(BM_Bake, BakeTownAO, "BakeTownAO")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Bake, BakeTown2AO, "BakeTown2AO")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
