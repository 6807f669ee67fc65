// Times each particle scene played alone (OXU_SCENE) as the viewer would see it: the program started
// with the start-up dialog answered at once (OXU_AUTORUN=1280x720), a fixed step of 0.5 s and the
// scenes' frame lines on (OXU_SHOW_TIMING), from its launch to its own end. Reported per scene: the
// seconds from the launch to the first drawn frame, the mean and the longest interval between frames
// after the first two, the number of frames over 1 s, and the peak resident memory of the run. A scene
// that never ends (the town scene) is played to a given time of its clock: the run ends after one
// picture taken there.
//
// Run from a Release build under a display: xvfb-run -a build/release/bench/scenes/scenes_bench
// (under taskset -c with two free cores for the two-core figures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scenes/ProgramRun.h"

namespace {

struct SceneTiming {
  bool ok = false;
  double firstFrameSeconds = 0;
  double meanFrameMilliseconds = 0;
  double longestFrameMilliseconds = 0;
  int framesOverOneSecond = 0;
  int frames = 0;
  double peakMegabytes = 0;
};

SceneTiming TimeScene(const char* scene, const char* endTime) {
  SceneTiming timing;
  const std::filesystem::path pictures =
      std::filesystem::temp_directory_path() / ("oxu_scenes_bench_" + std::to_string(getpid()));
  std::error_code ignored;
  std::filesystem::create_directories(pictures, ignored);
  std::vector<std::string> settings = {"OXU_FIXED_STEP=0.5", std::string("OXU_SCENE=") + scene, "OXU_SHOW_TIMING=1"};
  if (endTime) settings.push_back("OXU_CAPTURE=" + pictures.string() + ":" + endTime);
  const std::string prefix = std::string(scene) + ": frame ";
  std::vector<double> stamps;
  const bool ended = oxu::bench::RunProgram(
      settings,
      [&](const char* line, double seconds) {
        if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0) stamps.push_back(seconds);
      },
      &timing.peakMegabytes);
  std::filesystem::remove_all(pictures, ignored);
  if (!ended || stamps.size() < 4) return timing;
  timing.ok = true;
  timing.frames = static_cast<int>(stamps.size());
  timing.firstFrameSeconds = stamps.front();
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

void BM_Scene(benchmark::State& state, const char* scene, const char* endTime = nullptr) {
  SceneTiming timing;
  for (auto _ : state) {
    timing = TimeScene(scene, endTime);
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
BENCHMARK_CAPTURE(BM_Scene, DEMOLidarTree, "Part_DEMOLidarTree")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, LidarAO, "Part_LidarAO", "60")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, LidarAOStart, "Part_LidarAOStart")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, ParticleShadowRainbow, "Part_ParticleShadowRainbow")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Scene, ParticleShadowBoat, "Part_ParticleShadowBoat")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
