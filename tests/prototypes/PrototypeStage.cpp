/*
 * Runs scenes through the engine's own start-up and frame loop in a scratch runtime tree, and
 * hands back what they print and draw. The first Get builds the one stage: it writes the assets,
 * makes bin/ the working folder and starts the loop with an idle scene. A test then puts its scene
 * in slot 0 with Load, steps it with Frame and reads the result. These calls share one entry point
 * and loop state, so the stage must be built before anything but the picture comparisons is used.
 */
#include "tests/prototypes/PrototypeStage.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "content/FigureAssets.h"
#include "content/PrototypeAssets.h"
#include "content/HugAssets.h"
#include "content/PierAssets.h"
#include "content/SeaAssets.h"
#include "content/StatueAssets.h"
#include "content/RouterAssets.h"
#include "content/SceneContent.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Part.h"
#include "engine/RenderLoop.h"
#include "engine/VREngine2.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace oxu::test {

namespace fs = std::filesystem;

namespace {

// The scene of the start-up, before a test puts its own in place.
class IdleScene : public Part {
 public:
  void Render(Data_Interface*) override {}
  void Update(Data_Interface* e) override { time += e->DeltaTime; }
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override {}
  void PostInit() override {}
};

// Both stay null until the stage's constructor gets past its asset steps; a failed step returns
// before they are made.
Entrypoint* entry = nullptr;
RenderLoopState* state = nullptr;

}  // namespace

PrototypeStage& PrototypeStage::Get() {
  static PrototypeStage stage;
  return stage;
}

PrototypeStage::PrototypeStage() {
  // The process id keeps runs at the same time apart, and the removal clears what an earlier
  // process with that id left.
  root_ = fs::temp_directory_path() / ("oxu_prototypes_" + std::to_string(getpid()));
  fs::remove_all(root_);
  fs::create_directories(root_ / "bin");
  fs::create_directory_symlink(OXU_SHADERS_DIR, root_ / "shaders");
  if (!content::WriteFigureAssets(root_.string()) || !content::WritePrototypeAssets(root_.string(), 16)) return;
  if (!content::WriteRouterAssets(root_.string(), 0.05)) return;
  if (!content::WritePierAssets(root_.string(), 16)) return;
  if (!content::WriteSeaAssets(root_.string(), 16)) return;
  if (!content::WriteStatueAssets(root_.string(), 16)) return;
  if (!content::WriteHugAssets(root_.string())) return;
  if (!content::MakeSceneAssetGroup(content::ContentOptions::Tiny(root_.string()), "Start scene")) return;
  fs::current_path(root_ / "bin");
  // The lidar sampler's preview window stays off the test display.
  setenv("OXU_WINDOWS", "headless", 1);

  entry = new Entrypoint();
  entry->width = kWidth;
  entry->height = kHeight;
  entry->engine = &engine;
  // The engine keeps this pointer after the constructor returns, so the scene must be static.
  static IdleScene idle;
  engine.Parts[0] = &idle;
  engine.Prototype = entry;
  renderEntrypoint = entry;
  state = new RenderLoopState();
  StdoutCapture capture;
  ready_ = RenderLoopStartUp(*entry, *state);
  startOutput_ = capture.Stop();
}

PrototypeStage::~PrototypeStage() {
  std::error_code error;
  fs::remove_all(root_, error);
}

std::string PrototypeStage::Load(Part* scene) {
  // Init runs outside the frame loop, so the window's context is made current here for its GL
  // calls.
  SDL_GL_MakeCurrent(entry->renderer.window, static_cast<SDL_GLContext>(entry->renderer.glContext));
  for (auto& key : engine.Keys) key = false;
  engine.Parts[0] = scene;
  scene->engine = &engine;
  StdoutCapture capture;
  scene->Init();
  scene->PostInit();
  return capture.Stop();
}

std::string PrototypeStage::Frame(float step) {
  state->fixedStep = step;
  StdoutCapture capture;
  RenderLoopFrame(*entry, *state);
  return capture.Stop();
}

// The picture goes through a PNG file and comes back as 8-bit BGR; it is empty if the file cannot
// be written or read.
cv::Mat PrototypeStage::Picture() {
  const std::string path = (root_ / "picture.png").string();
  StdoutCapture quiet;
  const bool written = CaptureFinishedPicture(*entry, path);
  quiet.Stop();
  if (!written) return {};
  return cv::imread(path, cv::IMREAD_COLOR);
}

TrackedDevice::TrackedDevice(float x) {
  DeviceRecord device;
  device.position[0] = x;
  entry->renderer.devices.push_back(device);
}

// This empties the whole list, so the end of one TrackedDevice also drops the records of others.
TrackedDevice::~TrackedDevice() { entry->renderer.devices.clear(); }

void BeginClearedFullTarget(float r, float g, float b) {
  entry->renderer.BeginFullTarget();
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
}

FloatPicture ResolvedFullTarget() {
  glUseProgram(0);
  entry->renderer.ResolveFullTarget();
  return ReadTexturePicture(entry->renderer.targets[VREngine2::kFullSlot].framebuffer.ColorTextures[0]);
}

// True when at least one channel varies: a picture of one flat colour, however bright, has no
// content.
bool HasContent(const cv::Mat& picture) {
  if (picture.empty()) return false;
  double low[3], high[3];
  std::vector<cv::Mat> channels;
  cv::split(picture, channels);
  for (int c = 0; c < 3; ++c) {
    cv::minMaxLoc(channels[c], &low[c], &high[c]);
    if (high[c] > low[c]) return true;
  }
  return false;
}

// Both pictures need the same size and type. A difference of 30 in one channel alone gives 10.
double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat difference;
  cv::absdiff(a, b, difference);
  const cv::Scalar mean = cv::mean(difference);
  return (mean[0] + mean[1] + mean[2]) / 3.0;
}

}  // namespace oxu::test
