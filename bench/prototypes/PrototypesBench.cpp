// Times one frame of each prototype scene at 1280 x 720: the render thread's real start-up and frame
// step (time step, input, Update, every pass of Render, present) on the renderer window, over a
// scratch runtime tree holding the scenes' content and the shaders. The scene's Init runs once, before
// the timed frames; the first frames, which compile the rasteriser's code, are not timed.
//
// Run from a Release build under a display: xvfb-run -a build/release/bench/prototypes/prototypes_bench
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/FigureAssets.h"
#include "content/PierAssets.h"
#include "content/PrototypeAssets.h"
#include "content/RouterAssets.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/RenderLoop.h"
#include "prototypes/Part_AvatarExporter.h"
#include "prototypes/Part_AvatarWalk.h"
#include "prototypes/Part_Boxes.h"
#include "prototypes/Part_FpsGraph.h"
#include "prototypes/Part_Lines.h"
#include "prototypes/Part_Lines2.h"
#include "prototypes/Part_Lidar.h"
#include "prototypes/Part_Pedestal.h"
#include "prototypes/Part_W47.h"
#include "prototypes/Part_PedestalSmoke.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpFrames = 3;

fs::path ScratchRoot() { return fs::temp_directory_path() / ("oxu_prototypes_bench_" + std::to_string(getpid())); }

// The render loop started once for the process in a scratch runtime tree; null when it could not start.
struct Stage {
  Entrypoint entry;
  oxu::RenderLoopState state;
};

class Idle : public PrototypeScene {
 public:
  void Init() override {}
  void LoadShaders() override {}
  void RenderScene(Data_Interface*, bool) override {}
  void Render(Data_Interface*) override {}
};

Stage* TheStage() {
  static Stage* stage = [] () -> Stage* {
    const fs::path root = ScratchRoot();
    fs::create_directories(root / "bin");
    std::atexit([] {
      std::error_code error;
      fs::remove_all(ScratchRoot(), error);
    });
    fs::create_directory_symlink(OXU_SHADERS_DIR, root / "shaders");
    if (!content::WriteFigureAssets(root.string()) || !content::WritePrototypeAssets(root.string(), 256)) return nullptr;
    if (!content::WriteRouterAssets(root.string(), 1.0) || !content::WritePierAssets(root.string(), 256)) return nullptr;
    fs::current_path(root / "bin");
    setenv("OXU_WINDOWS", "headless", 1);  // the lidar scanner's preview window
    auto* s = new Stage();
    s->entry.width = 1280;
    s->entry.height = 720;
    s->entry.engine = &engine;
    static Idle idle;
    engine.Parts[0] = &idle;
    engine.Prototype = &s->entry;
    renderEntrypoint = &s->entry;
    if (!oxu::RenderLoopStartUp(s->entry, s->state)) return nullptr;
    s->state.fixedStep = 1.0f / 60.0f;
    return s;
  }();
  return stage;
}

template <typename Scene>
void BM_SceneFrame(benchmark::State& state) {
  Stage* stage = TheStage();
  if (!stage) {
    state.SkipWithError("the renderer could not start");
    return;
  }
  auto scene = std::make_unique<Scene>();
  engine.Parts[0] = scene.get();
  scene->engine = &engine;
  scene->Init();
  scene->PostInit();
  for (int i = 0; i < kWarmUpFrames; ++i) oxu::RenderLoopFrame(stage->entry, stage->state);
  for (auto _ : state) {
    oxu::RenderLoopFrame(stage->entry, stage->state);
    glFinish();
  }
  engine.Parts[0] = nullptr;
}

BENCHMARK_TEMPLATE(BM_SceneFrame, Part_PedestalSmoke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_Pedestal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_AvatarWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_AvatarExporter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_Lidar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_Lidar2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_FpsGraph)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_Lines2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_Boxes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_W47)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SceneFrame, Part_W47Pier)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
