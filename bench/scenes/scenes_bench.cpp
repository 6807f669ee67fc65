// Times each particle scene played alone (OXU_SCENE) as the viewer would see it: the program started
// with the start-up dialog answered at once (OXU_AUTORUN=1280x720), a fixed step of 0.5 s and the
// scenes' frame lines on (OXU_SHOW_TIMING), from its launch to its own end. Reported per scene: the
// seconds from the launch to the first drawn frame, the mean and the longest interval between frames
// after the first two, the number of frames over 1 s, and the peak resident memory of the run.
//
// Run from a Release build under a display: xvfb-run -a build/release/bench/scenes/scenes_bench
// (taskset -c 0,1 for the two-core figures).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct SceneTiming {
  bool ok = false;
  double firstFrameSeconds = 0;
  double meanFrameMilliseconds = 0;
  double longestFrameMilliseconds = 0;
  int framesOverOneSecond = 0;
  int frames = 0;
  double peakMegabytes = 0;
};

SceneTiming TimeScene(const char* scene) {
  SceneTiming timing;
  int ends[2];
  if (pipe(ends) != 0) return timing;
  const double launch = Seconds();
  const pid_t child = fork();
  if (child < 0) return timing;
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(127);
    setenv("OXU_AUTORUN", "1280x720", 1);
    setenv("OXU_FIXED_STEP", "0.5", 1);
    setenv("OXU_SCENE", scene, 1);
    setenv("OXU_SHOW_TIMING", "1", 1);
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(OXU_PROGRAM, OXU_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  FILE* output = fdopen(ends[0], "r");
  const std::string prefix = std::string(scene) + ": frame ";
  std::vector<double> stamps;
  char line[2048];
  while (output && std::fgets(line, sizeof line, output)) {
    if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0) stamps.push_back(Seconds());
  }
  if (output) std::fclose(output);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  timing.peakMegabytes = usage.ru_maxrss / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || stamps.size() < 4) return timing;
  timing.ok = true;
  timing.frames = static_cast<int>(stamps.size());
  timing.firstFrameSeconds = stamps.front() - launch;
  double sum = 0;
  for (size_t k = 2; k < stamps.size(); ++k) {
    const double interval = (stamps[k] - stamps[k - 1]) * 1000.0;
    sum += interval;
    timing.longestFrameMilliseconds = std::max(timing.longestFrameMilliseconds, interval);
    if (interval > 1000.0) ++timing.framesOverOneSecond;
  }
  timing.meanFrameMilliseconds = sum / static_cast<double>(stamps.size() - 2);
  return timing;
}

void BM_Scene(benchmark::State& state, const char* scene) {
  SceneTiming timing;
  for (auto _ : state) {
    timing = TimeScene(scene);
    if (!timing.ok) {
      state.SkipWithError("the scene did not run to its end with code 0");
      return;
    }
    state.SetIterationTime(timing.firstFrameSeconds);
  }
  state.counters["first_frame_s"] = timing.firstFrameSeconds;
  state.counters["mean_frame_ms"] = timing.meanFrameMilliseconds;
  state.counters["longest_frame_ms"] = timing.longestFrameMilliseconds;
  state.counters["frames_over_1s"] = timing.framesOverOneSecond;
  state.counters["frames"] = timing.frames;
  state.counters["peak_rss_MB"] = timing.peakMegabytes;
}

BENCHMARK_CAPTURE(BM_Scene, ParticleShadow, "Part_ParticleShadow")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, ParticleShadowSkull, "Part_ParticleShadowSkull")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, KinectEffect, "Part_KinectEffect")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, ParticleShadowForest, "Part_ParticleShadowForest")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, ParticleShadowRainbow, "Part_ParticleShadowRainbow")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, ParticleShadowBoat, "Part_ParticleShadowBoat")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
