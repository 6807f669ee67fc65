// The particle scenes played in process through the real render loop (window, renderer, its passes,
// the fixed step), on whatever content the runtime tree holds (missing assets leave sources empty):
// the clock and its end, the reload key rebuilding the compute programs, the left button scrubbing,
// the published clock, the picture of the post pass, and no GL error on the way; and the Kinect-effect
// scene on a take of its own that ended before its velocity pass.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/DepthRecording.h"
#include "content/ContentGenerator.h"
#include "content/SceneContent.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/RenderLoop.h"
#include "platform/ImageWindows.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

// The render thread's state, started once per process with an empty scene table.
struct Loop {
  Entrypoint* entry = nullptr;
  oxu::RenderLoopState state;
  bool ok = false;
};

Loop& TheLoop() {
  static Loop loop;
  if (loop.entry) return loop;
  // The scenes write their frame-rate logs ("c://temp//2.fps", "3.fps") into the tree they play in:
  // the process plays in a scratch tree with copies of its own, the runtime tree's content linked.
  static const oxu::test::ScratchRuntime tree(std::filesystem::current_path(), {}, {"c/temp/2.fps", "c/temp/3.fps"});
  std::filesystem::current_path(tree.Bin());
  loop.entry = new Entrypoint();
  loop.entry->width = kWidth;
  loop.entry->height = kHeight;
  loop.entry->engine = &engine;
  engine.Parts[0] = nullptr;
  engine.Prototype = loop.entry;
  renderEntrypoint = loop.entry;
  oxu::test::StdoutCapture quiet;
  loop.ok = oxu::RenderLoopStartUp(*loop.entry, loop.state);
  quiet.Stop();
  return loop;
}

struct SceneCase {
  const char* name;
  std::function<Part*()> make;
  float step;        // the fixed step of the run
  int framesToEnd;   // frames until finished, counted from the first
  float scrubbed;    // the clock the left button sets with the cursor at MouseX 1
  std::function<uint32_t(Part*)> computeProgram;
  float restart = 0.0f;  // the clock the reload key sets
};

// Coarse steps: a few frames carry each scene from its start past its end.
const SceneCase kScenes[] = {
    // 3.3 s of scene clock a frame: past 17.2 s after 6 frames.
    {"Part_ParticleShadowSkull", [] { return new Part_ParticleShadowSkull(); }, 3.0f, 6, 10.0f,
     [](Part* p) { return static_cast<Part_ParticleShadowSkull*>(p)->compute1.program; }},
    // 5 steps to 15 s, 3 of 2.25 s to 21.75 s, 3 more past 29.85 s.
    {"Part_ParticleShadowForest", [] { return new Part_ParticleShadowForest(); }, 3.0f, 11, 10.0f,
     [](Part* p) { return static_cast<Part_ParticleShadowForest*>(p)->treeCompute.program; }},
    // 3.3 s of scene clock a frame: past 33.2 s after 11 frames.
    {"Part_ParticleShadowRainbow", [] { return new Part_ParticleShadowRainbow(); }, 3.0f, 11, 10.0f,
     [](Part* p) { return static_cast<Part_ParticleShadowRainbow*>(p)->compute.program; }},
    // Past 27 s after 10 frames.
    {"Part_KinectEffect", [] { return new Part_KinectEffect(); }, 3.0f, 10, 5.0f,
     [](Part* p) { return static_cast<Part_KinectEffect*>(p)->Compute1.program; }},
    // 8.8 s of scene clock a frame from -2 (its 4.2 million particles make every frame dear): past
    // 71.1 s after 9 frames.
    {"Part_ParticleShadowBoat", [] { return new Part_ParticleShadowBoat(); }, 8.0f, 9, 13.0f,
     [](Part* p) { return static_cast<Part_ParticleShadowBoat*>(p)->compute.program; }, -2.0f},
};

// Makes a scene, puts it in entry 0 and loads it on the loop's context, quietly; clears GL errors.
Part* LoadScene(Loop& loop, const std::function<Part*()>& make) {
  SDL_GL_MakeCurrent(loop.entry->renderer.window, static_cast<SDL_GLContext>(loop.entry->renderer.glContext));
  Part* scene = make();
  engine.Parts[0] = scene;
  scene->engine = &engine;
  {
    oxu::test::StdoutCapture quiet;
    scene->Init();
    scene->PostInit();
    quiet.Stop();
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return scene;
}

// The left button scrubs the clock from the cursor and is consumed: at MouseX 1 the clock is
// `scrubbed`, at MouseX -2 it is `floor` (never below the scene's start). The cursor is left at 0.
void ExpectTheLeftButtonScrubs(Loop& loop, Part* scene, float scrubbed, float floor) {
  engine.MouseX = 1.0f;
  engine.LeftButton = true;
  oxu::RenderLoopFrame(*loop.entry, loop.state);
  EXPECT_FALSE(engine.LeftButton);
  EXPECT_FLOAT_EQ(scene->time, scrubbed);
  engine.MouseX = -2.0f;
  engine.LeftButton = true;
  oxu::RenderLoopFrame(*loop.entry, loop.state);
  EXPECT_FLOAT_EQ(scene->time, floor) << "never below the scene's start";
  engine.MouseX = 0.0f;
}

double PictureMean(Entrypoint& e) {
  const TFrameBuffer& fb = e.renderer.targets[VREngine2::kEyeSlotLeft].framebuffer;
  const std::vector<uint8_t> pixels = oxu::test::ReadTextureRGBA(fb.SpareTexture);
  double sum = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
  return pixels.empty() ? 0.0 : sum / (pixels.size() / 4 * 3);
}

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

// One scene a test (each its own process, with its own loop), so that the scenes can run side by side.
class SceneRenderLoopRun : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneRenderLoopRun, RunsItsFrameToItsEnd) {
  Loop& loop = TheLoop();
  ASSERT_TRUE(loop.ok);
  const SceneCase& c = GetParam();
  Part* scene = LoadScene(loop, c.make);
  loop.state.fixedStep = c.step;
  int frames = 0;
  double brightest = 0;
  float drawnAt = 0;  // the clock of the last frame the scene drew
  while (!scene->finished && frames < 200) {
    oxu::RenderLoopFrame(*loop.entry, loop.state);
    ++frames;
    if (!scene->finished) {
      EXPECT_FLOAT_EQ(engine.Aux[0], scene->time) << "frame " << frames << " publishes its clock";
      drawnAt = scene->time;
    }
    if (frames == 4) brightest = PictureMean(*loop.entry);
  }
  EXPECT_EQ(frames, c.framesToEnd);
  EXPECT_GT(brightest, 0.5) << "the post pass shows a picture";
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  // The frame whose Update passed the end renders nothing: the published clock stays the last one
  // drawn, behind the scene's own.
  EXPECT_FLOAT_EQ(engine.Aux[0], drawnAt);
  EXPECT_LT(engine.Aux[0], scene->time);

  // Finished: Update goes on counting, Render draws nothing, so the picture and the published clock
  // stay.
  const double last = PictureMean(*loop.entry);
  const int counted = scene->frameCount;
  oxu::RenderLoopFrame(*loop.entry, loop.state);
  EXPECT_EQ(scene->frameCount, counted + 1);
  EXPECT_EQ(PictureMean(*loop.entry), last);
  EXPECT_FLOAT_EQ(engine.Aux[0], drawnAt);

  // A fresh run of the scene's clock: the reload key rebuilds the compute programs and sets the clock
  // back to the scene's start in the frame it is seen (Update has already stepped it).
  scene->finished = false;
  scene->time = 5.0f;
  const uint32_t before = c.computeProgram(scene);
  engine.Keys[44] = true;
  oxu::RenderLoopFrame(*loop.entry, loop.state);
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(scene->time, c.restart);
  EXPECT_NE(c.computeProgram(scene), before);
  EXPECT_FALSE(glIsProgram(before)) << "the replaced program is released";

  ExpectTheLeftButtonScrubs(loop, scene, c.scrubbed, 0.0f);
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  engine.Parts[0] = nullptr;
  loop.state.fixedStep.reset();
}

// The pixels of the finished picture lit well beyond the rain's blue: bright, with red at least four
// fifths of blue.
int LitPixels(Entrypoint& e) {
  const TFrameBuffer& fb = e.renderer.targets[VREngine2::kEyeSlotLeft].framebuffer;
  const std::vector<uint8_t> pixels = oxu::test::ReadTextureRGBA(fb.SpareTexture);
  int lit = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) lit += pixels[i] > 60 && 5 * pixels[i] >= 4 * pixels[i + 2];
  return lit;
}

// The lines of a run's console output.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A take of the Kinect-effect scene ended before its velocity pass, in a tree of its own: depth frames
// 175 to 177 without their velocity frames, and frame 178 cut short. Played twice round its loop from
// 12.5 s (the rain alone, before the message), every frame shows the rain lit on the recorded figure,
// and over every line the run prints on standard output and error each bad file is named once: the
// missing velocity frames in one line for the take, the cut frame by the reader alone; no
// line comes twice.
TEST(SceneRenderLoop, AKinectTakeWithoutVelocityFramesPlaysItsLitFigureAndNamesEachBadFileOnce) {
  Loop& loop = TheLoop();
  ASSERT_TRUE(loop.ok);
  namespace fs = std::filesystem;
  oxu::test::TempDir tree;
  const fs::path root = tree.Path();
  fs::create_directories(root / "bin");
  fs::create_directory_symlink(fs::canonical(fs::current_path() / ".." / "shaders"), root / "shaders");
  content::ContentOptions options = content::ContentOptions::Tiny(root.string());
  ASSERT_TRUE(content::MakeSceneAssetGroup(options, "scene images"));
  ASSERT_TRUE(content::MakeSceneAssetGroup(options, "KinectEffect scene"));
  const int frames = options.depthFrames;
  for (int k = 0; k < frames; ++k)
    ASSERT_TRUE(fs::remove(oxu::VelocityFramePath((root / "newresources/3/").string(), content::kFirstRecordedFrame + k)));
  const int cutFrame = content::kFirstRecordedFrame + frames;
  {
    std::ifstream in(oxu::DepthFramePath((root / "newresources/3/").string(), content::kFirstRecordedFrame), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(oxu::DepthFramePath((root / "newresources/3/").string(), cutFrame), std::ios::binary)
        << whole.substr(0, whole.size() / 3);
  }
  const fs::path previous = fs::current_path();
  fs::current_path(root / "bin");
  struct Back {
    fs::path to;
    ~Back() { fs::current_path(to); }
  } back{previous};

  SDL_GL_MakeCurrent(loop.entry->renderer.window, static_cast<SDL_GLContext>(loop.entry->renderer.glContext));
  auto* scene = new Part_KinectEffect();
  engine.Parts[0] = scene;
  scene->engine = &engine;
  std::string printed;
  {
    oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
    oxu::test::StdoutCapture out;
    scene->Init();
    scene->PostInit();
    printed = out.Stop();
    printed += errors.Stop();
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  ASSERT_EQ(scene->DepthNames.size(), static_cast<size_t>(frames + 1)) << printed;
  ASSERT_GT(scene->DepthWidth, 0) << printed;
  std::string played;

  loop.state.fixedStep = 0.25f;  // 4.5 recorded frames a step: a new one every frame
  scene->time = 12.25f;
  const int entries = frames + 1;
  for (int change = 0; change < 2 * entries; ++change) {
    {
      oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
      oxu::test::StdoutCapture out;
      oxu::RenderLoopFrame(*loop.entry, loop.state);
      played += out.Stop();
      played += errors.Stop();
    }
    const int entry = (change + 1) % entries;
    ASSERT_EQ(scene->DepthFrame, entry);
    EXPECT_GT(LitPixels(*loop.entry), 100) << "entry " << entry << " at " << scene->time << " s";
  }
  EXPECT_LT(scene->time, 15.0f);
  EXPECT_EQ(oxu::test::GLErrorText(), "");

  std::map<std::string, int> seen;
  for (const std::string& line : Lines(played)) EXPECT_EQ(++seen[line], 1) << "printed twice: " << line << "\n" << played;
  printed += played;
  const std::vector<std::string> lines = Lines(printed);
  const auto namedTimes = [&](const std::string& path) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(path) != std::string::npos; });
  };
  // The missing velocity frames in one line for the take, naming how many and the first.
  const std::string takeLine = std::string("Recording: ") + Part_KinectEffect::kRecording + ": " +
                               std::to_string(frames + 1) + " of " + std::to_string(frames + 1) +
                               " velocity frames are missing (the first \"" +
                               Part_KinectEffect::VelocityPath(content::kFirstRecordedFrame) +
                               "\"); those frames play with a still velocity";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), takeLine), 1) << printed;
  for (int k = 1; k < frames; ++k) {
    const int n = content::kFirstRecordedFrame + k;
    EXPECT_EQ(namedTimes(Part_KinectEffect::VelocityPath(n)), 0) << n << "\n" << printed;
  }
  for (int k = 0; k < frames; ++k) {
    const int n = content::kFirstRecordedFrame + k;
    EXPECT_EQ(namedTimes(Part_KinectEffect::DepthPath(n)), 0) << n << "\n" << printed;
  }
  EXPECT_EQ(namedTimes(Part_KinectEffect::DepthPath(cutFrame)), 1) << "by the reader alone\n" << printed;
  EXPECT_EQ(namedTimes(Part_KinectEffect::VelocityPath(cutFrame)), 0) << printed;
  engine.Parts[0] = nullptr;
  loop.state.fixedStep.reset();
}

INSTANTIATE_TEST_SUITE_P(EachScene, SceneRenderLoopRun, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// The two lidar scenes, which set their cameras themselves: the lidar-tree scene from -10 s to its
// end, the town scene (which never ends) far into its pull-back with its flow windows kept; both
// rebuild their programs on the reload key and scrub with the left button.
TEST(SceneRenderLoop, TheLidarScenesPlayTheirClocksWithTheirOwnCameras) {
  setenv("OXU_WINDOWS", "headless", 1);
  Loop& loop = TheLoop();
  ASSERT_TRUE(loop.ok);
  struct Case {
    const char* name;
    std::function<Part*()> make;
    float step;          // the fixed step of the run
    int frames;          // frames played; the lidar-tree scene is finished after exactly these
    bool finishes;
    float reloadedTime;  // the clock the reload key sets
    float scrubbed;      // the clock at MouseX 1
    float floor;         // the clock at MouseX -2
    std::function<uint32_t(Part*)> program;
  } cases[] = {
      // 6 s a frame from -10 s: past 96 s after 18 frames.
      {"Part_DEMOLidarTree", [] { return new Part_DEMOLidarTree(); }, 6.0f, 18, true, -10.0f, 12.0f, -10.0f,
       [](Part* p) { return static_cast<Part_DEMOLidarTree*>(p)->postProgram.Program; }},
      // 7.2 s a frame (1.2 times the step) to 21.6 s, then 6 s: 63.6 s after 10 frames.
      {"Part_LidarAO", [] { return new Part_LidarAO(); }, 6.0f, 10, false, 0.0f, 40.0f, 0.0f,
       [](Part* p) { return static_cast<Part_LidarAO*>(p)->flowPostProgram.Program; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Part* scene = LoadScene(loop, c.make);
    loop.state.fixedStep = c.step;
    int frames = 0;
    double brightest = 0;
    while (!scene->finished && frames < c.frames) {
      oxu::RenderLoopFrame(*loop.entry, loop.state);
      ++frames;
      brightest = std::max(brightest, PictureMean(*loop.entry));
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(scene->finished, c.finishes);
    EXPECT_GT(brightest, 0.5) << "the post pass shows a picture";
    EXPECT_EQ(oxu::test::GLErrorText(), "");

    scene->finished = false;
    scene->time = 5.0f;
    const uint32_t before = c.program(scene);
    engine.Keys[44] = true;
    oxu::RenderLoopFrame(*loop.entry, loop.state);
    EXPECT_FALSE(engine.Keys[44]);
    EXPECT_FLOAT_EQ(scene->time, c.reloadedTime);
    EXPECT_NE(c.program(scene), before) << "the programs are built again";

    ExpectTheLeftButtonScrubs(loop, scene, c.scrubbed, c.floor);
    EXPECT_EQ(oxu::test::GLErrorText(), "");
    engine.Parts[0] = nullptr;
  }
  if (const auto* windows = dynamic_cast<const oxu::HeadlessImageWindows*>(&oxu::ProgramImageWindows())) {
    for (const char* name : {"fafa", "Display window", "Display window2"}) {
      const oxu::HeadlessWindow* window = windows->Window(name);
      ASSERT_NE(window, nullptr) << name;
      EXPECT_EQ(window->lastImage.cols, kWidth / 4) << name;
      EXPECT_EQ(window->lastImage.rows, kHeight / 4) << name;
    }
  } else {
    ADD_FAILURE() << "the scene's windows went to the " << oxu::ProgramImageWindows().BackendName() << " backend";
  }
  loop.state.fixedStep.reset();
}

}  // namespace
