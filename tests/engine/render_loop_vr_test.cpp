// The stereo render loop on the simulated headset, with a recording scene in entry 0: the step
// rules, the start-up's scene loading, the call order of a frame and the hand-off to the headset,
// how far the eyes see for each kind of scene placement, and the debug overlay at the controller.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/HeadsetView.h"
#include "engine/Part.h"
#include "engine/RenderLoop.h"
#include "engine/RenderLoopVR.h"
#include "math/TMat4.h"
#include "math/Vector4.h"
#include "platform/VRRuntime.h"
#include "render/TTexture.h"
#include "tests/engine/SilentMusic.h"
#include "tests/support/StdoutCapture.h"

namespace {

TEST(StereoStep, ScalesTheRawStepAndKeepsItBetweenTheLimits) {
  struct Case {
    float raw, scale, step;
  };
  const Case cases[] = {
      {0.0002f, 1.0f, 0.001f}, {1.5f, 1.0f, 0.01f}, {0.016f, 1.0f, 0.016f}, {0.016f, 0.0f, 0.001f},
      {0.5f, 0.5f, 0.25f},     {1.0f, 1.0f, 1.0f},  {0.6f, 2.0f, 0.01f},    {0.001f, 1.0f, 0.001f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(oxu::StereoStep(c.raw, c.scale), c.step) << c.raw << " x " << c.scale;
  }
}

// A fixed step (OXU_FIXED_STEP) is every frame's step as it stands, as on the desktop: beyond the
// limits that hold a measured step, and with the touchpad touched (time scale 0) too. A measured step
// keeps the limits and the scale.
TEST(StereoStep, AFixedStepStandsWholeAndAMeasuredOneKeepsTheScaleAndTheLimits) {
  struct Case {
    float measured, scale;
    std::optional<float> fixed;
    float step;
  };
  const Case cases[] = {
      {0.016f, 1.0f, 2.0f, 2.0f},    {0.016f, 1.0f, 1.5f, 1.5f},   {0.016f, 1.0f, 0.0005f, 0.0005f},
      {0.016f, 0.0f, 0.5f, 0.5f},    {3.0f, 1.0f, 0.25f, 0.25f},   {0.016f, 1.0f, std::nullopt, 0.016f},
      {1.5f, 1.0f, std::nullopt, 0.01f}, {0.016f, 0.0f, std::nullopt, 0.001f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(oxu::StereoFrameStep(c.measured, c.scale, c.fixed), c.step)
        << c.measured << " x " << c.scale << ", fixed " << c.fixed.value_or(-1.0f);
  }
}

// The far plane of a column-major OpenGL perspective projection.
float FarPlane(const float* projection) { return projection[14] / (projection[10] + 1.0f); }

class StereoScene : public Part {
 public:
  std::vector<std::string> log;
  float timeAtRender[2] = {};
  // The render size the engine gives the scene's Update and each eye's Render.
  float sizeAtUpdate[2] = {};
  float sizeAtRender[2][2] = {};
  // The far plane of each eye's projection as the engine hands it to Render.
  float farPlaneAtRender[2] = {};
  // Above 0: the far plane the scene sets the renderer to as it draws the left eye, as a scene with a
  // far plane of its own does.
  float ownFarPlane = 0.0f;
  // Whether each eye shows the debug overlay on black instead of its own colour.
  bool overlay = false;

  void Render(Data_Interface* e) override {
    log.push_back("Render" + std::to_string(e->Eye));
    VREngine2* r = e->Renderer;
    if (e->Eye == 0 || e->Eye == 1) {
      timeAtRender[e->Eye] = time;
      sizeAtRender[e->Eye][0] = e->Width;
      sizeAtRender[e->Eye][1] = e->Height;
      farPlaneAtRender[e->Eye] = FarPlane(e->Projection);
    }
    if (ownFarPlane > 0.0f && e->Eye == 0) {
      r->farClip = ownFarPlane;
      r->SetUpEyeMatrices();
    }
    // Each eye draws its own colour through the passes, so the headset gets two pictures.
    r->BeginEyeTarget(e->Eye);
    if (overlay) {
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      r->DrawOverlay(e);
    } else {
      glClearColor(e->Eye == 0 ? 1.0f : 0.0f, 0.0f, e->Eye == 1 ? 1.0f : 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    r->ResolveEyeTarget(e->Eye);
    // The post pass draws nothing: the eye image itself becomes the finished picture.
    r->BeginPostTarget(e->Eye);
    r->EndPostTarget(e->Eye);
  }
  void Update(Data_Interface* e) override {
    log.push_back("Update");
    sizeAtUpdate[0] = e->Width;
    sizeAtUpdate[1] = e->Height;
    time += e->DeltaTime;
  }
  void Hook2() override {}
  void OnAction() override { log.push_back("OnAction"); }
  void Hook4() override {}
  void Init() override { log.push_back("Init"); }
  void PostInit() override { log.push_back("PostInit"); }
};

struct Shared {
  Entrypoint* entry = nullptr;
  StereoScene* scene = nullptr;
  oxu::RenderLoopState state;
  bool startOk = false;
  std::string startOutput;
  std::vector<std::string> startLog;
};

Shared& S() {
  static Shared shared;
  return shared;
}

class RenderLoopVRTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Shared& s = S();
    if (s.entry) return;
    // The process's one loader image may hold a texture of another suite's context (the desktop
    // loop's), a name this fresh context gives to something else: the start-up loads it anew.
    loaderImage = TTexture();
    oxu::VRShutdown();
    oxu::VRSimStartSettings() = oxu::VRSimulation();
    oxu::SetVRBackend(oxu::VRBackend::Sim);
    s.entry = new Entrypoint();
    s.entry->vrEnabled = true;
    s.entry->engine = &engine;
    s.scene = new StereoScene();
    engine.Parts[0] = s.scene;
    renderEntrypoint = s.entry;
    // A desktop loop started earlier in this process loaded the loader image on its own context; this
    // start-up makes its context anew, where that texture's name may be another texture's.
    loaderImage = TTexture();
    oxu::test::StdoutCapture capture;
    s.startOk = oxu::RenderLoopVRStartUp(*s.entry, s.state);
    s.startOutput = capture.Stop();
    s.startLog = s.scene->log;
  }
  static void TearDownTestSuite() {
    oxu::VRShutdown();
    S().entry->renderer.vrSystem = nullptr;
    oxu::SetVRBackend(oxu::VRBackend::None);
  }
  void SetUp() override {
    ASSERT_TRUE(S().startOk) << S().startOutput;
    VREngine2& r = S().entry->renderer;
    SDL_GL_MakeCurrent(r.window, static_cast<SDL_GLContext>(r.glContext));
    // In a process where the desktop loop's suite started first, this start-up refills the
    // program-wide loader image, whose texture name belongs to that loop's context, and leaves an
    // error behind (a program starts one loop only); each case reads its own errors.
    while (glGetError() != GL_NO_ERROR) {
    }
    S().scene->log.clear();
    S().state.fixedStep = 0.02f;
    oxu::VRSim()->scriptEnabled = false;
    oxu::VRSim()->controllerOverride = oxu::VRControllerState();
    oxu::VRSim()->submits.clear();
    vrTimeScale = 1.0f;
  }
  void Frame() {
    oxu::test::StdoutCapture quiet;
    oxu::RenderLoopVRFrame(*S().entry, S().state);
    quiet.Stop();
  }
};

TEST_F(RenderLoopVRTest, StartUpLoadsTheSceneAndTheSharedProgramsAsTheDesktopLoopDoes) {
  EXPECT_EQ(S().startLog, (std::vector<std::string>{"Init", "PostInit"}));
  EXPECT_TRUE(S().entry->started);
  EXPECT_EQ(engine.Renderer, &S().entry->renderer);
  EXPECT_NE(engine.FixedShader, nullptr);
  EXPECT_NE(engine.FixedTextureShader, nullptr);
  EXPECT_NE(engine.ProgressCallback, nullptr);
  EXPECT_NE(S().entry->renderer.vrSystem, nullptr);
  EXPECT_EQ(S().entry->renderer.renderWidth, oxu::VRSimulation::kRenderWidth);
}

// The music plays on the headset as on the desktop: every frame asks it to play, a stopped or paused
// channel starts or resumes, so a show to its music is heard on both paths.
TEST_F(RenderLoopVRTest, EveryFrameKeepsTheMusicPlayingAsOnTheDesktop) {
  oxu::test::ExpectEveryFrameKeepsTheMusicPlaying(engine, [this] { Frame(); });
}

TEST_F(RenderLoopVRTest, OneUpdateRunsBeforeBothEyesSoTheySeeOneClock) {
  Frame();
  Frame();
  EXPECT_EQ(S().scene->log,
            (std::vector<std::string>{"Update", "Render0", "Render1", "Update", "Render0", "Render1"}));
  EXPECT_FLOAT_EQ(S().scene->timeAtRender[0], S().scene->timeAtRender[1]);
  EXPECT_FLOAT_EQ(engine.DeltaTime, 0.02f);
}

TEST_F(RenderLoopVRTest, BothEyesReachTheHeadsetEachFrame) {
  Frame();
  const auto& submits = oxu::VRSim()->submits;
  ASSERT_EQ(submits.size(), 2u);
  const VREngine2& r = S().entry->renderer;
  EXPECT_EQ(submits[0].eye, 1);
  EXPECT_EQ(submits[0].texture.handle, r.targets[1].framebuffer.SpareTexture);
  EXPECT_EQ(submits[1].eye, 0);
  EXPECT_EQ(submits[1].texture.handle, r.targets[0].framebuffer.SpareTexture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every "ScreenSize", "resolution" and aspect a scene derives from the engine's render size must match
// the eye target it draws into: on the headset that is the headset's size, whatever size the program
// was started at (the companion window has a size of its own too).
TEST_F(RenderLoopVRTest, TheRenderSizeIsTheEyeTargetsWhateverTheStartUpSize) {
  Entrypoint& e = *S().entry;
  const VREngine2& r = e.renderer;
  const int startSizes[][2] = {{320, 180}, {1920, 1080}, {1280, 720}};
  for (const auto& size : startSizes) {
    SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
    e.width = size[0];
    e.height = size[1];
    Frame();
    const StereoScene& scene = *S().scene;
    EXPECT_EQ(scene.sizeAtUpdate[0], static_cast<float>(oxu::VRSimulation::kRenderWidth));
    EXPECT_EQ(scene.sizeAtUpdate[1], static_cast<float>(oxu::VRSimulation::kRenderHeight));
    for (int eye = 0; eye < 2; ++eye) {
      const TFrameBuffer& target = r.targets[eye].framebuffer;
      EXPECT_EQ(scene.sizeAtRender[eye][0], static_cast<float>(target.Width)) << "eye " << eye;
      EXPECT_EQ(scene.sizeAtRender[eye][1], static_cast<float>(target.Height)) << "eye " << eye;
    }
  }
  EXPECT_EQ(r.targets[0].framebuffer.Width, static_cast<int>(oxu::VRSimulation::kRenderWidth));
  EXPECT_NE(r.windowWidth, r.targets[0].framebuffer.Width) << "the companion window is not the eye's size";
  e.width = 1280;
  e.height = 720;
}

// On the measured clock a touched touchpad holds every step at the minimum; a fixed step goes on
// whole.
TEST_F(RenderLoopVRTest, ATouchedTouchpadRunsAtTheMinimumStepAndTheTriggerActs) {
  using oxu::VRButtonMask;
  oxu::VRSim()->controllerOverride.buttonsTouched = VRButtonMask(oxu::kVRButtonTouchpad);
  S().state.fixedStep.reset();
  // The poll sees the touch, the next frame's hand-off copies it, the frame after steps slowly.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(engine.PadTouched);
  EXPECT_FLOAT_EQ(vrTimeScale, 0.0f);
  EXPECT_FLOAT_EQ(engine.DeltaTime, 0.001f);
  S().state.fixedStep = 2.0f;
  const float before = S().scene->time;
  Frame();
  EXPECT_FLOAT_EQ(vrTimeScale, 0.0f);
  EXPECT_FLOAT_EQ(engine.DeltaTime, 2.0f);
  EXPECT_FLOAT_EQ(S().scene->time - before, 2.0f);
  S().state.fixedStep = 0.02f;
  oxu::VRSim()->controllerOverride = oxu::VRControllerState();
  oxu::VRSim()->controllerOverride.buttonsPressed = VRButtonMask(oxu::kVRButtonTrigger);
  S().scene->log.clear();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(engine.PadTouched);
  EXPECT_FLOAT_EQ(engine.DeltaTime, 0.02f);
  const std::vector<std::string>& log = S().scene->log;
  ASSERT_FALSE(log.empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "OnAction"), log.end());
  oxu::VRSim()->controllerOverride = oxu::VRControllerState();
  Frame();
}

// Placements as the program's table gives them: a production scene's states the desktop camera's
// far plane, a prototype's none.
oxu::HeadsetView ProductionPlacement(const Part&) {
  oxu::HeadsetView view = oxu::HeadsetView::At(TVector(0, 0, -3));
  view.farPlane = Data_Interface::kCameraFarPlane;
  return view;
}
oxu::HeadsetView PrototypePlacement(const Part&) { return oxu::HeadsetView::At(TVector(0, 0, -3)); }

// How far the eyes see, per kind of scene: a placement that states a far plane (a production scene,
// made for the desktop camera's) gives both eyes' projections that far plane from the frame it is
// read on; one that states none (a prototype, made for the headset) keeps the headset's own 60, and
// a far plane the scene sets itself as it draws (Part_W47's 500) holds from then on.
TEST_F(RenderLoopVRTest, TheEyesSeeAsFarAsTheScenesKindSays) {
  Entrypoint& e = *S().entry;
  StereoScene& scene = *S().scene;
  const auto expectFarPlane = [&](float far, const char* kind) {
    for (int eye = 0; eye < 2; ++eye)
      EXPECT_NEAR(scene.farPlaneAtRender[eye], far, 0.01f * far) << kind << ", eye " << eye;
  };
  e.placeScene = PrototypePlacement;
  Frame();
  expectFarPlane(60.0f, "a prototype");
  e.placeScene = ProductionPlacement;
  Frame();
  expectFarPlane(Data_Interface::kCameraFarPlane, "a production scene");
  Frame();
  expectFarPlane(Data_Interface::kCameraFarPlane, "a production scene, the next frame");

  e.renderer.farClip = 60.0f;
  e.renderer.SetUpEyeMatrices();
  e.placeScene = PrototypePlacement;
  scene.ownFarPlane = 500.0f;
  Frame();
  EXPECT_NEAR(scene.farPlaneAtRender[1], 500.0f, 5.0f) << "the right eye, after the left eye set it";
  scene.ownFarPlane = 0.0f;
  Frame();
  expectFarPlane(500.0f, "a scene with its own far plane, the next frame");

  e.placeScene = nullptr;
  e.renderer.farClip = 60.0f;
  e.renderer.SetUpEyeMatrices();
}

// Where the lit pixels of slot 0's finished picture lie: rows counted from the top.
struct LitBox {
  int count = 0;
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

LitBox FindLitBox(const TFrameBuffer& fb) {
  std::vector<unsigned char> texels(static_cast<size_t>(fb.Width) * fb.Height * 4);
  glBindTexture(GL_TEXTURE_2D, fb.SpareTexture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  LitBox box;
  for (int row = 0; row < fb.Height; ++row)
    for (int x = 0; x < fb.Width; ++x) {
      const unsigned char* p = &texels[(static_cast<size_t>(row) * fb.Width + x) * 4];
      if (p[0] + p[1] + p[2] < 60) continue;
      const int y = fb.Height - 1 - row;
      ++box.count;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

struct Pixel {
  float x = 0, y = 0;
};

// The pixel (from the top-left corner) where viewProjection puts the point of overlay line `line`
// at (x, y) glyph cells from the line's origin, placed with the controller's pose.
Pixel OverlayPixel(const Matrix4& viewProjection, const TMat4& controllerPose, int line, float x, float y,
                   const TFrameBuffer& fb) {
  const TVec3 placed = VREngine2::OverlayLineMatrix(controllerPose, line) * TVec3(x, y, 0.0f);
  const Vector4 clip = viewProjection * Vector4(placed.x, placed.y, placed.z, 1.0f);
  return Pixel{(clip.x / clip.w + 1.0f) * 0.5f * fb.Width, (1.0f - clip.y / clip.w) * 0.5f * fb.Height};
}

// The box the nine lines must cover: from the first line's foot to the ninth line's top, their left
// edge where every line starts, 14 cells left of the controller.
struct ExpectedLines {
  Pixel leftFoot, leftTop;
};

ExpectedLines LinesAt(const Matrix4& viewProjection, const TMat4& controllerPose, const TFrameBuffer& fb) {
  return {OverlayPixel(viewProjection, controllerPose, 1, -14.0f, 0.0f, fb),
          OverlayPixel(viewProjection, controllerPose, 9, -14.0f, 1.0f, fb)};
}

// The strokes fill a glyph cell's height but for a blended pixel or two and the top of the cell
// above the tallest letters: a quarter of a line and two pixels.
void ExpectLinesAt(const LitBox& box, const ExpectedLines& lines) {
  const float tolerance = 0.25f * (lines.leftFoot.y - lines.leftTop.y) / 9.0f + 2.0f;
  EXPECT_GT(box.count, 100) << "no overlay in the eye";
  EXPECT_NEAR(box.left, lines.leftFoot.x, tolerance) << "the lines' left edge";
  EXPECT_NEAR(box.bottom, lines.leftFoot.y, tolerance) << "the first line's foot";
  EXPECT_NEAR(box.top, lines.leftTop.y, tolerance) << "the ninth line's top";
  EXPECT_GT(box.right - box.left, (box.bottom - box.top) / 2) << "lines of text";
}

// The overlay's nine lines hang at the first controller, which lives in the headset's tracking space:
// on the headset they stand where the eye sees the controller, at their size there (a line 11 mm
// tall at the hand), whether the scene is placed before the viewer or not. The simulated controller
// is held 0.8 m from the eyes, so the lines span about 36 of the eye's 840 rows. Drawn through the
// scene's placement, they would move and grow with the scene (here 2.5 m off and 3 times as large).
TEST_F(RenderLoopVRTest, TheOverlayStandsAtTheControllerInThePlacedAndTheUnplacedScene) {
  Entrypoint& e = *S().entry;
  StereoScene& scene = *S().scene;
  static oxu::HeadsetView placement;
  const struct {
    const char* name;
    oxu::HeadsetView view;
  } cases[] = {
      {"unplaced", oxu::HeadsetView::At(TVector(0, 0, 0))},
      {"placed: moved, turned, tilted and grown", oxu::HeadsetView{TVector(0.4f, -0.6f, -2.5f), 35.0f, 20.0f, 3.0f}},
  };
  scene.overlay = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    placement = c.view;
    e.placeScene = [](const Part&) { return placement; };
    // The controller reaches the engine in the frame after the one that tracks it.
    Frame();
    Frame();
    ASSERT_TRUE(engine.VRMode);
    const TFrameBuffer& fb = e.renderer.targets[0].framebuffer;
    const ExpectedLines lines = LinesAt(e.renderer.EyeViewProjection(0, Vector3(0, 0, 0)), engine.ControllerPose, fb);
    EXPECT_GT(lines.leftFoot.y - lines.leftTop.y, 30.0f) << "the simulated controller's lines";
    ExpectLinesAt(FindLitBox(fb), lines);
  }
  scene.overlay = false;
  e.placeScene = nullptr;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// On the desktop the overlay is seen through the engine's MVP, the scene's own camera.
TEST_F(RenderLoopVRTest, OnTheDesktopTheOverlayIsSeenThroughTheScenesCamera) {
  VREngine2& r = S().entry->renderer;
  const bool vrMode = engine.VRMode;
  const TMat4 pose = engine.ControllerPose;
  engine.VRMode = false;
  engine.ControllerPose = TMat4();
  // A camera that shows the lines, which stand 0.011 to 0.11 above the scene's origin, large.
  Matrix4 camera;
  camera[0] = camera[5] = 6.0f;
  camera[13] = -0.3f;
  for (int i = 0; i < 16; ++i) engine.MVP[i] = camera[i];
  r.BeginEyeTarget(0);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  r.DrawOverlay(&engine);
  r.ResolveEyeTarget(0);
  r.BeginPostTarget(0);
  r.EndPostTarget(0);
  const TFrameBuffer& fb = r.targets[0].framebuffer;
  ExpectLinesAt(FindLitBox(fb), LinesAt(camera, TMat4(), fb));
  engine.VRMode = vrMode;
  engine.ControllerPose = pose;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
