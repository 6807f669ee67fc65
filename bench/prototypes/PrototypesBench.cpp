// Times one frame of each prototype scene at 1280 x 720: the render thread's real start-up and frame
// step (time step, input, Update, every pass of Render, present) on the renderer window, over a
// scratch runtime tree holding the scenes' content and the shaders. The scene's Init runs once, before
// the timed frames; the first frames, which compile the rasteriser's code, are not timed. Every frame
// advances the clocks by a fixed step of 0.1 s; each scene plays kTimedFrames frames (2 s of its
// clock) and reports the mean and the longest of them.
//
// Run from a Release build under a display: xvfb-run -a build/release/bench/prototypes/prototypes_bench
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/ContentGenerator.h"
#include "content/FigureAssets.h"
#include "content/HugAssets.h"
#include "content/PierAssets.h"
#include "content/PrototypeAssets.h"
#include "content/RouterAssets.h"
#include "content/SceneContent.h"
#include "content/SeaAssets.h"
#include "content/StatueAssets.h"
#include "content/VelocityField.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/RenderLoop.h"
#include "prototypes/Part_AvatarExporter.h"
#include "prototypes/Part_AvatarWalk.h"
#include "prototypes/Part_Boxes.h"
#include "prototypes/Part_FpsGraph.h"
#include "prototypes/Part_GeometryShadowObjb.h"
#include "prototypes/Part_ParticleShadowHug.h"
#include "prototypes/Part_ScreenSpaceEffect.h"
#include "prototypes/Part_Sea.h"
#include "prototypes/Part_Start.h"
#include "tools/VoronoiMap.h"
#include "prototypes/Part_Lines.h"
#include "prototypes/Part_Lines2.h"
#include "prototypes/Part_Lidar.h"
#include "prototypes/Part_Pedestal.h"
#include "prototypes/Part_W47.h"
#include "prototypes/Part_PedestalSmoke.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpFrames = 3;
constexpr int kTimedFrames = 20;
constexpr float kFixedStep = 0.1f;

// The particle scenes' fields: the velocity field at the size its loader asks for, a small Voronoi
// map, and their spellings under resources/.
bool WriteFields(const fs::path& root) {
  const std::string fresh = (root / "newresources").string();
  fs::create_directories(fresh);
  if (!content::WriteVelocityField(fresh + "/velocity.dat", 128, 256, 128, 0)) return false;
  VoronoiMapOptions voronoi;
  voronoi.width = voronoi.height = 256;
  voronoi.seedCount = 60;
  voronoi.verbose = false;
  voronoi.outputPath = fresh + "/voronoimap.bin";
  return BuildVoronoiMap(voronoi) && content::WriteResourcesFields(root.string());
}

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
    if (!content::WriteStatueAssets(root.string(), 256) || !content::WriteSeaAssets(root.string(), 256)) return nullptr;
    if (!content::WriteHugAssets(root.string()) || !WriteFields(root)) return nullptr;
    if (!content::MakeSceneAssetGroup(content::ContentOptions::Show(root.string()), "Start scene")) return nullptr;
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
    s->state.fixedStep = kFixedStep;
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
  glFinish();
  double total = 0, longest = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    oxu::RenderLoopFrame(stage->entry, stage->state);
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    longest = std::max(longest, ms);
    ++frames;
  }
  state.counters["mean_frame_ms"] = frames ? total / frames : 0.0;
  state.counters["longest_frame_ms"] = longest;
  engine.Parts[0] = nullptr;
}

#define OXU_SCENE_BENCH(Scene) \
  BENCHMARK_TEMPLATE(BM_SceneFrame, Scene)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime()

OXU_SCENE_BENCH(Part_PedestalSmoke);
OXU_SCENE_BENCH(Part_Pedestal);
OXU_SCENE_BENCH(Part_AvatarWalk);
OXU_SCENE_BENCH(Part_AvatarExporter);
OXU_SCENE_BENCH(Part_Lidar);
OXU_SCENE_BENCH(Part_Lidar2);
OXU_SCENE_BENCH(Part_FpsGraph);
OXU_SCENE_BENCH(Part_Lines);
OXU_SCENE_BENCH(Part_Lines2);
OXU_SCENE_BENCH(Part_Boxes);
OXU_SCENE_BENCH(Part_W47);
OXU_SCENE_BENCH(Part_W47Pier);
OXU_SCENE_BENCH(Part_GeometryShadowObjb);
OXU_SCENE_BENCH(Part_GeometryShadowObjbRupture);
OXU_SCENE_BENCH(Part_ScreenSpaceEffect);
OXU_SCENE_BENCH(Part_Sea);
OXU_SCENE_BENCH(Part_ParticleShadowHug);
OXU_SCENE_BENCH(Part_Start);

}  // namespace

BENCHMARK_MAIN();
