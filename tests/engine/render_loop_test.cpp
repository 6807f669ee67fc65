// The render thread's start-up and frame loop on the real renderer window (VREngine2::Start under
// the test display), with a recording scene in entry 0: calling order, time step, the test hooks,
// the eye matrices, the input hand-off from the main-loop step and the GL state the passes leave.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Part.h"
#include "engine/RenderLoop.h"
#include "platform/Process.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "tests/engine/SilentMusic.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

// The two sizes are chosen so that a quarter of each is not whole: 130 / 4 is 32.5 and 70 / 4 is
// 17.5, which makes the rounding of the quarter-size slot visible as 32 by 17. One and a half
// times the size stays whole, at 195 by 105.
constexpr int kWidth = 130;
constexpr int kHeight = 70;

// The vertex position goes out unchanged as the clip position, so the post picture depends on no
// matrix that an earlier pass or test left behind. The built-in gl_Vertex and gl_MultiTexCoord0
// need the compatibility profile.
const char* kPostVertex = R"(#version 450 compatibility
out vec2 uv;
void main() { uv = gl_MultiTexCoord0.xy; gl_Position = gl_Vertex; }
)";
// Cyan when Texture1 holds the red eye image: green from the sampled red, blue constant.
const char* kPostFragment = R"(#version 450 compatibility
uniform sampler2D Texture1;
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(0.0, texture(Texture1, uv).r, 1.0, 1.0); }
)";

// Records the operations the render thread calls; its Render draws a red eye image and a post pass
// through the renderer's passes when a post program is set.
class RecordingScene : public Part {
 public:
  // Names of the operations in the order they were called. SetUp empties it before each test, so
  // what start-up logged is copied to Shared::startLog first.
  std::vector<std::string> log;
  // Taken from the base class's engine pointer inside Init, which shows that the start-up sets
  // that pointer before it loads the scene.
  Data_Interface* engineAtInit = nullptr;
  // Borrowed, not owned. While it is null, Render only records its inputs and makes no GL call.
  TShader* post = nullptr;
  // These are copies taken during Render, so a test can check what the scene saw at that moment
  // even if the engine's matrices change afterwards.
  float mvpAtRender[16] = {};
  float viewAtRender[16] = {};
  float projectionAtRender[16] = {};
  float eyeViewAtRender[16] = {};
  // The next Update sleeps this long on the real clock (once), as a stalled frame would.
  std::chrono::milliseconds stallNextUpdate{0};

  void Render(Data_Interface* e) override {
    log.push_back("Render");
    eye = e->Eye;
    renderer = e->Renderer;
    e->Aux[0] = time;
    std::copy(e->MVP, e->MVP + 16, mvpAtRender);
    std::copy(e->View, e->View + 16, viewAtRender);
    std::copy(e->Projection, e->Projection + 16, projectionAtRender);
    std::copy(e->EyeView, e->EyeView + 16, eyeViewAtRender);
    if (!post) return;
    // The order matters here. The red image must be resolved before the post pass can sample it,
    // and BeginPostTarget then attaches the spare texture, so the cyan picture lands there while
    // the red one stays in colour texture 0.
    renderer->BeginEyeTarget(eye);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer->ResolveEyeTarget(eye);
    RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
    renderer->BindTargetTextures(slot, post);
    DrawFullscreenQuad();
    renderer->EndPostTarget(eye);
  }
  void Update(Data_Interface* e) override {
    log.push_back("Update");
    // The sleep comes after the loop has already measured this frame's step, so the stall shows up
    // in the step of the following frame. Setting it back to zero makes it happen once.
    if (stallNextUpdate.count() > 0) {
      std::this_thread::sleep_for(stallNextUpdate);
      stallNextUpdate = std::chrono::milliseconds(0);
    }
    deltaTime = e->DeltaTime;
    // The scene's own clock is the sum of the steps it was given. Tests write it directly to place
    // the next frame, for example time 0 with a fixed step of 0.5 puts the next frame at 0.5.
    time += deltaTime;
    frameCount += 1;
  }
  void Hook2() override { log.push_back("Hook2"); }
  void OnAction() override { log.push_back("OnAction"); }
  void Hook4() override { log.push_back("Hook4"); }
  void Init() override {
    log.push_back("Init");
    engineAtInit = engine;
    // Loading takes a while; the first frame's step must not include it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  void PostInit() override { log.push_back("PostInit"); }
};

// One window, one GL context and one loaded scene serve the whole suite, because the start-up is
// slow and is itself under test. The results of start-up and of the first frame are kept here
// since they cannot be observed again later.
struct Shared {
  Entrypoint* entry = nullptr;
  RecordingScene* scene = nullptr;
  oxu::RenderLoopState state;
  bool startOk = false;
  std::vector<std::string> startLog;
  // Stays at -1 when no first frame ran, a value that a measured step cannot have.
  float firstStep = -1.0f;
  std::string startOutput;
  oxu::test::TempDir* files = nullptr;
  TShader* post = nullptr;
};

// The static local is built on first use, so it does not depend on the order in which globals are
// initialised.
Shared& S() {
  static Shared shared;
  return shared;
}

class RenderLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Shared& s = S();
    // The suite set-up can run again in the same process, as with repeated test runs. The window
    // and scene are then reused rather than opened a second time.
    if (s.entry) return;
    s.entry = new Entrypoint();
    s.entry->width = kWidth;
    s.entry->height = kHeight;
    // All the links between entry, engine and scene are made before the start-up call, because
    // that call already runs the scene's Init and PostInit.
    s.entry->engine = &engine;
    s.scene = new RecordingScene();
    engine.Parts[0] = s.scene;
    engine.Prototype = s.entry;
    renderEntrypoint = s.entry;
    oxu::test::StdoutCapture capture;
    s.startOk = oxu::RenderLoopStartUp(*s.entry, s.state);
    s.startOutput = capture.Stop();
    s.startLog = s.scene->log;
    // After a failed start there is no context to draw with, so nothing more is set up. The
    // assertion in SetUp then fails each test and prints the captured start-up output.
    if (!s.startOk) return;
    // The first frame runs here, straight after loading, because tests may run in any order and
    // its step can be measured just once.
    oxu::RenderLoopFrame(*s.entry, s.state);
    s.firstStep = engine.DeltaTime;
    s.files = new oxu::test::TempDir();
    const std::string vertex = s.files->Write("v_post.cpp", kPostVertex);
    const std::string fragment = s.files->Write("f_post.cpp", kPostFragment);
    s.post = new TShader();
    // Keeps what the shader loader prints out of the test output.
    oxu::test::StdoutCapture quiet;
    s.post->Load(vertex, fragment);
    quiet.Stop();
  }

  // Tests share one engine, one scene and one context, so this undoes what an earlier test may
  // have left: the log, the post program, the step and capture hooks, pressed keys, eye offsets
  // and pending GL errors. The solo-scene fields of the loop state and the scene's finished and
  // cannotRun flags are not reset here; tests that set them put them back themselves.
  void SetUp() override {
    ASSERT_TRUE(S().startOk) << S().startOutput;
    Shared& s = S();
    // Other suites of this program may have made their own context current.
    SDL_GL_MakeCurrent(s.entry->renderer.window, static_cast<SDL_GLContext>(s.entry->renderer.glContext));
    s.scene->log.clear();
    s.scene->post = nullptr;
    // Without a fixed step the loop goes back to measuring real time.
    s.state.fixedStep.reset();
    s.state.capture.reset();
    for (auto& key : engine.Keys) key = false;
    for (float& v : engine.EyeOffset) v = 0.0f;
    // glGetError returns one recorded error per call, so it is called until none is left. The
    // closing error check of a test then judges that test's own calls.
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  // One pass of the render thread's loop. It is not the same as engine.Frame(), the main-loop step
  // that takes events from SDL's queue.
  void Frame() { oxu::RenderLoopFrame(*S().entry, S().state); }
  VREngine2& Renderer() { return S().entry->renderer; }
  const TFrameBuffer& Slot(int i) { return Renderer().targets[i].framebuffer; }
};

// For states that hold a single value. glGetIntegerv writes as many integers as the state has, so
// a four-value state such as GL_VIEWPORT needs its own array.
GLint Get(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

TEST_F(RenderLoopTest, StartUpOpensTheTitledWindowAndLoadsTheSceneOnce) {
  Shared& s = S();
  // The log was copied before any frame ran, so an Update or Render called during start-up would
  // show up here as an extra entry.
  EXPECT_EQ(s.startLog, (std::vector<std::string>{"Init", "PostInit"}));
  EXPECT_EQ(s.scene->engineAtInit, &engine);
  EXPECT_TRUE(s.entry->started);
  EXPECT_EQ(Renderer().startOk, 1);
  EXPECT_EQ(engine.Renderer, &Renderer());
  EXPECT_EQ(engine.ProgressCallback, &LoaderProgress);
  EXPECT_NE(engine.FixedShader, nullptr);
  EXPECT_NE(engine.FixedTextureShader, nullptr);
  EXPECT_NE(Renderer().overlayProgram, nullptr);
  ASSERT_NE(Renderer().window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(Renderer().window), "Oxu Brenlo 3D - ");
  EXPECT_FLOAT_EQ(Renderer().nearClip, 0.04f);
  EXPECT_FLOAT_EQ(Renderer().farClip, 60.0f);
}

TEST_F(RenderLoopTest, SwapIntervalRefusalIsOnlyAWarning) {
  // Xvfb refuses every swap interval; the start-up says so and still succeeds.
  const std::string& out = S().startOutput;
  // The driver is asked again now. Where it accepts the interval there is no warning to look for,
  // and the test just checks that the start-up succeeded.
  if (SDL_GL_SetSwapInterval(0) < 0) {
    EXPECT_NE(out.find("VREngine2::BInitNoVR - Warning: Unable to set VSync! SDL Error: "),
              std::string::npos)
        << out;
  }
  EXPECT_TRUE(S().startOk);
}

TEST_F(RenderLoopTest, FirstStepExcludesLoadingTime) {
  // Init sleeps for 300 ms, so a clock started before loading would give at least 0.3 s. The limit
  // of 0.2 s tells the two apart and still leaves room for a slow machine.
  EXPECT_GE(S().firstStep, 0.0f);
  EXPECT_LT(S().firstStep, 0.2f);
}

TEST_F(RenderLoopTest, EachFrameCallsActionOnKeyOneThenUpdateThenRender) {
  // 30 is SDL's scancode for the 1 key and 31 the one for the 2 key. Both entries are cleared by
  // the frame, but only the first leads to OnAction.
  engine.Keys[30] = true;
  Frame();
  // OnAction comes before Update, so what a key press changes already counts in the same frame's
  // update and picture.
  EXPECT_EQ(S().scene->log, (std::vector<std::string>{"OnAction", "Update", "Render"}));
  EXPECT_FALSE(engine.Keys[30]);
  S().scene->log.clear();
  engine.Keys[31] = true;
  Frame();
  EXPECT_EQ(S().scene->log, (std::vector<std::string>{"Update", "Render"}));
  EXPECT_FALSE(engine.Keys[31]);
  EXPECT_EQ(engine.Width, static_cast<float>(kWidth));
  EXPECT_EQ(engine.Height, static_cast<float>(kHeight));
  EXPECT_FALSE(engine.VRMode);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every frame asks the music to play: a stopped or paused channel starts or resumes, a playing one
// plays on.
TEST_F(RenderLoopTest, EveryFrameKeepsTheMusicPlaying) {
  oxu::test::ExpectEveryFrameKeepsTheMusicPlaying(engine, [this] { Frame(); });
}

TEST_F(RenderLoopTest, FixedStepHookSetsEveryStep) {
  S().state.fixedStep = 0.25f;
  // The clocks carry on from earlier tests, so the test compares differences: two frames of 0.25 s
  // add 0.5 s to both the loop's clock and the scene's.
  const double before = S().entry->time;
  const float sceneBefore = S().scene->time;
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(engine.DeltaTime, 0.25f);
  EXPECT_DOUBLE_EQ(S().entry->time - before, 0.5);
  EXPECT_FLOAT_EQ(S().scene->time - sceneBefore, 0.5f);
}

TEST_F(RenderLoopTest, MeasuredStepsAreShortAndNeverNegative) {
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_GE(engine.DeltaTime, 0.0f);
    // A longer interval counts as a zero step, so one second is an upper bound however busy the
    // machine is.
    EXPECT_LE(engine.DeltaTime, 1.0f);
  }
}

TEST_F(RenderLoopTest, AStalledFrameOnTheRealClockGivesItsStepUnlessItIsOverOneSecond) {
  struct Case {
    int stallMs;
    bool stepCountsAsZero;
  };
  // One stall lies on each side of the one-second limit: 500 ms must come through as a step, 1200
  // ms must be dropped to zero.
  for (const Case c : {Case{500, false}, Case{1200, true}}) {
    SCOPED_TRACE(c.stallMs);
    // Three frames are needed. This one starts a fresh interval, the next one sleeps inside Update
    // after its own step is fixed, and the third measures the time that contains the sleep.
    Frame();
    S().scene->stallNextUpdate = std::chrono::milliseconds(c.stallMs);
    Frame();
    // Read after the stalled frame, so that the differences below hold the third frame's step
    // alone.
    const double loopTimeBefore = S().entry->time;
    const float sceneTimeBefore = S().scene->time;
    // This frame's step measures the interval that held the stall.
    Frame();
    const float step = engine.DeltaTime;
    if (c.stepCountsAsZero) {
      EXPECT_EQ(step, 0.0f);
    } else {
      // A sleep may last longer than asked but hardly less, so 0.05 s of slack is allowed below:
      // the 500 ms case must give between 0.45 and 1.0.
      EXPECT_GE(step, c.stallMs / 1000.0f - 0.05f);
      EXPECT_LE(step, 1.0f);
    }
    // Both clocks must advance by the same step that the scene was given. For the dropped stall
    // that means neither of them moves.
    EXPECT_FLOAT_EQ(S().scene->time - sceneTimeBefore, step);
    EXPECT_NEAR(S().entry->time - loopTimeBefore, step, 1e-6);
    // The frame after it measures a short interval again.
    Frame();
    EXPECT_GT(engine.DeltaTime, 0.0f);
    EXPECT_LT(engine.DeltaTime, 0.5f);
  }
}

TEST_F(RenderLoopTest, SlotSizesFollowTheRenderSize) {
  struct Expected {
    int slot, width, height;
  };
  // Slots 0 and 1 belong to the two eyes and have the render size, as has slot 4. Slots 2 and 3
  // are 1.5 times as large, and slot 5 is a quarter with the fraction cut off: 32.5 becomes 32 and
  // 17.5 becomes 17.
  const Expected table[] = {{0, 130, 70}, {1, 130, 70}, {2, 195, 105},
                            {3, 195, 105}, {4, 130, 70}, {5, 32, 17}};
  for (const Expected& e : table) {
    EXPECT_EQ(Slot(e.slot).Width, e.width) << "slot " << e.slot;
    EXPECT_EQ(Slot(e.slot).Height, e.height) << "slot " << e.slot;
  }
  EXPECT_EQ(Renderer().renderWidth, 130u);
  EXPECT_EQ(Renderer().renderHeight, 70u);
}

TEST_F(RenderLoopTest, CreateTargetReportsAnEmptyTargetAndLeavesItsResolveFramebufferBound) {
  RenderTargetSlot empty;
  // A width of zero gives no usable target, and the call reports this by returning false with its
  // resolve framebuffer still bound. A caller that carries on after a failure has to bind what it
  // needs itself.
  EXPECT_FALSE(Renderer().CreateTarget(0, 17, empty));
  EXPECT_EQ(Get(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(empty.framebuffer.ResolveFramebuffer));
  RenderTargetSlot small;
  EXPECT_TRUE(Renderer().CreateTarget(8, 4, small));
  // The successful call ends on the default framebuffer, which also clears away the binding left
  // by the failed one.
  EXPECT_EQ(Get(GL_FRAMEBUFFER_BINDING), 0);
  EXPECT_EQ(small.framebuffer.Width, 8);
  GLint samples = 0;
  // The sample count is asked of GL itself rather than read from the struct, so it is what the
  // driver really allocated.
  glBindRenderbuffer(GL_RENDERBUFFER, small.framebuffer.ColorRenderbuffers[0]);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
  EXPECT_EQ(samples, 4);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A target no pass has filled reads as an empty pass leaves it (a shadow map with nothing in it), and
// the clear values of the context are kept.
TEST_F(RenderLoopTest, ANewTargetStartsEmpty) {
  // Clear values unlike the ones a new target needs. If CreateTarget cleared with the context's
  // values, the textures would not read as empty; if it set its own and left them, the queries at
  // the end would show it.
  glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
  glClearDepth(0.5);
  RenderTargetSlot fresh;
  ASSERT_TRUE(Renderer().CreateTarget(8, 4, fresh));
  for (float depth : oxu::test::ReadTextureDepth(fresh.framebuffer.DepthTexture)) ASSERT_EQ(depth, 1.0f);
  for (GLuint texture : fresh.framebuffer.ColorTextures) {
    const std::vector<std::uint8_t> rgba = oxu::test::ReadTextureRGBA(texture);
    // None of the four terms can be negative, so the sum is zero just when the texel is opaque
    // black: 0 + 0 + 0 + (255 - 255). One transparent or coloured texel makes it positive.
    for (size_t i = 0; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i] + rgba[i + 1] + rgba[i + 2] + (255 - rgba[i + 3]), 0);
  }
  GLfloat colour[4] = {}, depth = 0;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(colour[1], 0.5f);
  EXPECT_EQ(depth, 0.5f);
  // SetUp does not touch the clear values, so they are put back here. A clear depth of 0.5 would
  // otherwise carry over into later depth clears.
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderLoopTest, RenderEyeSetsTheOffsetTranslationBeforeTheSceneDraws) {
  engine.EyeOffset[0] = 1;
  engine.EyeOffset[1] = 2;
  engine.EyeOffset[2] = 3;
  // Called directly instead of through a frame, so that no Update runs and the log holds Render
  // alone.
  S().entry->RenderEye(0);
  // In OpenGL's column-major layout the translation sits in elements 12 to 14. Projection and eye
  // view are expected to be identity, which is why the combined matrix equals the view.
  const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const RecordingScene& scene = *S().scene;
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(scene.mvpAtRender[i], translation[i]) << i;
    EXPECT_FLOAT_EQ(scene.viewAtRender[i], translation[i]) << i;
    EXPECT_FLOAT_EQ(scene.projectionAtRender[i], identity[i]) << i;
    EXPECT_FLOAT_EQ(scene.eyeViewAtRender[i], identity[i]) << i;
  }
  EXPECT_EQ(engine.Eye, 0);
  EXPECT_EQ(scene.log, (std::vector<std::string>{"Render"}));
}

SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym) {
  // Zeroed first, so the fields not set below, such as the repeat count, have plain values and the
  // event looks like a fresh key press.
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

TEST_F(RenderLoopTest, PushedKeysReachTheKeyTableTheConsoleAndTheRenderer) {
  // C is pressed and released within one main-loop step. Its key table entry must therefore end up
  // false, while the console line and the renderer's toggle still have to show the press.
  SDL_Event one = Key(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1);
  SDL_Event c = Key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c);
  SDL_Event cUp = Key(SDL_KEYUP, SDL_SCANCODE_C, SDLK_c);
  ASSERT_EQ(SDL_PushEvent(&one), 1);
  ASSERT_EQ(SDL_PushEvent(&c), 1);
  ASSERT_EQ(SDL_PushEvent(&cUp), 1);
  // The toggle's value depends on earlier tests, so the test checks that it changed, not what it
  // is.
  const bool toggleBefore = Renderer().cToggle;
  oxu::test::StdoutCapture capture;
  // The hand-off has two halves: this main-loop step moves the queued events into the key table,
  // and the render frame further down acts on the 1 key and clears its entry.
  engine.Frame();
  const std::string out = capture.Stop();
  // The numbers are SDL scancodes: 30 for the 1 key and 6 for C.
  EXPECT_NE(out.find("vkey : 30\n"), std::string::npos) << out;
  EXPECT_NE(out.find("vkey : 6\n"), std::string::npos) << out;
  EXPECT_TRUE(engine.Keys[30]);
  EXPECT_FALSE(engine.Keys[SDL_SCANCODE_C]);
  Frame();
  EXPECT_EQ(S().scene->log, (std::vector<std::string>{"OnAction", "Update", "Render"}));
  EXPECT_NE(Renderer().cToggle, toggleBefore);
  EXPECT_FALSE(engine.Keys[30]);
}

TEST_F(RenderLoopTest, PostPassLeavesThePictureInTheSpareTextureAndTheEyeImageResolved) {
  S().scene->post = S().post;
  Frame();
  // The eye image of this non-VR frame is slot 0. Its spare texture holds the post result, and
  // colour texture 0 the image that the post pass sampled.
  const TFrameBuffer& fb = Slot(0);
  // Four bytes per texel keep each row a multiple of four, so GL's default pack alignment adds no
  // padding and this size is exact.
  std::vector<unsigned char> pixels(static_cast<size_t>(fb.Width) * fb.Height * 4);
  glBindTexture(GL_TEXTURE_2D, fb.SpareTexture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Cyan proves that the whole chain worked: blue is constant in the shader, but green reaches 255
  // only if the pass sampled the resolved red image. An empty input would give 0, 0, 255.
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 255);
  EXPECT_EQ(pixels[2], 255);
  glBindTexture(GL_TEXTURE_2D, fb.ColorTextures[0]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[1], 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderLoopTest, CaptureHookWritesTheFinishedPictureOnceWhenSceneTimeIsReached) {
  oxu::test::TempDir dir;
  S().scene->post = S().post;
  S().state.fixedStep = 0.5f;
  S().scene->time = 0.0f;
  // With steps of 0.5 from time 0 the frames fall at 0.5, 1.0 and 1.5. The time 0.9 is first
  // reached at 1.0, and 100 is never reached, so one point is taken and one stays open.
  auto plan = oxu::ParseCaptureSetting(dir.Path().string() + ":0.9,100", nullptr);
  ASSERT_TRUE(plan.has_value());
  S().state.capture = plan;
  oxu::test::StdoutCapture capture;
  Frame();  // scene time 0.5
  // File checks are stored now and judged after the capture has stopped, so that failure messages
  // do not end up in the captured output. Looking before the third frame also catches a picture
  // written one frame too late.
  const bool earlyFile = std::filesystem::exists(dir.File("frame_0.9.png"));
  Frame();  // scene time 1.0: captured
  const bool onTimeFile = std::filesystem::exists(dir.File("frame_0.9.png"));
  Frame();
  const std::string out = capture.Stop();
  EXPECT_FALSE(earlyFile);
  EXPECT_TRUE(onTimeFile) << "captured a frame late";
  const cv::Mat picture = cv::imread(dir.File("frame_0.9.png"));
  ASSERT_FALSE(picture.empty()) << out;
  EXPECT_EQ(picture.cols, kWidth);
  EXPECT_EQ(picture.rows, kHeight);
  // OpenCV stores pixels as blue, green, red, so the cyan post picture reads 255, 255, 0. The red
  // eye image would read 0, 0, 255 and show that the wrong texture was written.
  const cv::Vec3b bgr = picture.at<cv::Vec3b>(0, 0);
  EXPECT_EQ(bgr[0], 255);
  EXPECT_EQ(bgr[1], 255);
  EXPECT_EQ(bgr[2], 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("frame_100.png")));
  EXPECT_TRUE(S().state.capture->points[0].done);
  EXPECT_FALSE(S().state.capture->points[1].done);
}

// A scene played alone: captures on its own clock (from below 0), the run over right after the last
// capture, or as soon as the scene is finished.
TEST_F(RenderLoopTest, AScenePlayedAloneIsOverRightAfterItsLastCaptureOrWhenFinished) {
  oxu::test::TempDir dir;
  S().state.fixedStep = 0.5f;
  S().scene->time = -1.0f;
  S().state.soloScene = true;
  // The solo clock is state kept from frame to frame, so it starts afresh for this run, as does
  // the run-over flag.
  S().state.soloClock = {};
  S().state.soloRunOver = false;
  S().state.capture = oxu::ParseCaptureSetting(dir.Path().string() + ":-0.5,0.5", nullptr, true);
  ASSERT_TRUE(S().state.capture.has_value());
  oxu::test::StdoutCapture capture;
  Frame();  // -0.5: first capture
  const bool overAfterFirst = S().state.soloRunOver;
  Frame();  // 0
  const bool overBeforeLast = S().state.soloRunOver;
  Frame();  // 0.5: last capture
  const bool overAfterLast = S().state.soloRunOver;
  // With no capture plan there is no last capture to end on, so the run goes on until the scene
  // reports that it is finished.
  S().state.capture.reset();
  S().state.soloRunOver = false;
  Frame();
  const bool overWithoutCaptures = S().state.soloRunOver;
  S().scene->finished = true;
  Frame();
  const bool overWhenFinished = S().state.soloRunOver;
  const std::string out = capture.Stop();
  // Put back by hand because SetUp does not reset these fields, and a later test would otherwise
  // run as a solo scene that has already ended.
  S().scene->finished = false;
  S().state.soloScene = false;
  S().state.soloRunOver = false;
  EXPECT_TRUE(std::filesystem::exists(dir.File("frame_-0.5.png"))) << out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("frame_0.5.png"))) << out;
  EXPECT_FALSE(overAfterFirst);
  EXPECT_FALSE(overBeforeLast);
  EXPECT_TRUE(overAfterLast) << out;
  EXPECT_FALSE(overWithoutCaptures);
  EXPECT_TRUE(overWhenFinished) << out;
  EXPECT_NE(out.find("over at scene time 0.500: the last capture is written"), std::string::npos) << out;
  EXPECT_NE(out.find("the scene is finished"), std::string::npos) << out;
}

// How the run of a scene played alone ends: the line saying why, a line for each capture time it did
// not reach, and its exit code: 0 for a scene that finishes or whose captures are all written, 1 for
// a scene that cannot run (a data file it needs is missing or unusable) and for a capture time never
// reached. Frames at 0.5 s and 1 s; the scene finishes in the second one when the case says so.
TEST_F(RenderLoopTest, AScenePlayedAloneEndsWithOneWhenItCannotRunOrLeavesACaptureTimeUnreached) {
  struct Case {
    const char* name;
    const char* times;  // OXU_CAPTURE's times, or none
    bool finishes;
    // Both cases with this flag also set finishes, which checks that the message and exit code for
    // a scene that cannot run win over those of a normal finish.
    bool cannotRun;
    int code;
    // Pieces of text that must occur somewhere in the output. Their order is not checked, and
    // other output may stand between them.
    std::vector<std::string> lines;
  };
  // In the case with times 0.5 and 100, the first frame at 0.5 writes one picture and leaves the
  // run open. The scene finishes in the second frame at 1.0, so 100 is reported as not written and
  // the exit code is 1 despite the normal finish.
  const Case cases[] = {
      {"finished", nullptr, true, false, 0, {"Scene run: over at scene time 1.000: the scene is finished\n"}},
      {"cannot run",
       nullptr,
       true,
       true,
       1,
       {"Scene run: over at scene time 1.000: the scene cannot run: a data file it needs is missing or unusable\n"}},
      {"last capture written", "0.5", false, false, 0,
       {"Scene run: over at scene time 0.500: the last capture is written\n"}},
      {"finished before a capture time",
       "0.5,100",
       true,
       false,
       1,
       {"frame_0.5.png at scene time 0.500\n", "Scene run: over at scene time 1.000: the scene is finished\n",
        "frame_100.png not written: the run ended before scene time 100 (its last frame at 1.000)\n"}},
      {"cannot run before a capture time",
       "100",
       true,
       true,
       1,
       {"the scene cannot run", "frame_100.png not written: the run ended before scene time 100 (its last frame at "
                                "1.000)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so a picture written by an earlier case cannot satisfy the
    // file check of a later one.
    oxu::test::TempDir dir;
    Shared& s = S();
    s.state.fixedStep = 0.5f;
    s.scene->time = 0.0f;
    s.state.soloScene = true;
    s.state.soloClock = {};
    s.state.soloRunOver = false;
    // A value that no case expects, so the check fails if the loop ends the run without setting
    // the exit code.
    s.state.soloExitCode = -1;
    s.state.capture.reset();
    if (c.times) s.state.capture = oxu::ParseCaptureSetting(dir.Path().string() + ":" + c.times, nullptr, true);
    oxu::test::StdoutCapture capture;
    Frame();
    // The case whose last capture is at 0.5 is already over after the first frame. Running another
    // one would go past the end of the run.
    if (!s.state.soloRunOver) {
      s.scene->finished = c.finishes;
      s.scene->cannotRun = c.cannotRun;
      Frame();
    }
    const std::string out = capture.Stop();
    const bool over = s.state.soloRunOver;
    const int code = s.state.soloExitCode;
    s.scene->finished = false;
    s.scene->cannotRun = false;
    s.state.soloScene = false;
    s.state.soloRunOver = false;
    EXPECT_TRUE(over) << out;
    EXPECT_EQ(code, c.code) << out;
    for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // Success and a missed capture time exclude each other, so a run with exit code 0 must not
    // print such a line for any time.
    if (c.code == 0) {
      EXPECT_EQ(out.find("not written"), std::string::npos) << out;
    }
    if (c.times && c.code == 0) {
      EXPECT_TRUE(std::filesystem::exists(dir.File("frame_0.5.png"))) << out;
    }
  }
}

// A missing capture folder is made with its parents. One that cannot be made (a file stands in its
// path) is reported, the run goes on and is marked failed (its exit code becomes 1), and a scene
// played alone ends after its last capture time saying that a capture was not written.
TEST_F(RenderLoopTest, CaptureMakesAMissingFolderAndAPictureItCannotWriteFailsTheRun) {
  oxu::test::TempDir dir;
  S().scene->post = S().post;
  const std::string nested = (dir.Path() / "made" / "here").string();
  // Neither "made" nor "here" exists yet, so both levels have to be created. Scene time 0 is
  // reached by the first frame whose scene time is not negative.
  S().state.capture = oxu::ParseCaptureSetting(nested + ":0", nullptr);
  oxu::test::StdoutCapture madeCapture;
  Frame();
  const std::string madeOut = madeCapture.Stop();
  EXPECT_FALSE(cv::imread(nested + "/frame_0.png").empty()) << madeOut;
  EXPECT_EQ(S().state.capture->notWritten, 0) << madeOut;

  // An ordinary file named as a parent folder: no directory can be made beneath it, whatever
  // rights the test runs with.
  const std::string blocker = dir.Write("a-file", "x");
  S().state.fixedStep = 0.5f;
  S().scene->time = 0.0f;
  S().state.soloScene = true;
  S().state.soloClock = {};
  S().state.soloRunOver = false;
  S().state.capture = oxu::ParseCaptureSetting(blocker + "/x:0.5", nullptr);
  // This single frame goes from 0 to 0.5 and so reaches the last capture time. The point counts as
  // dealt with although its picture failed, otherwise the solo run would wait for it for ever.
  oxu::test::StdoutCapture capture;
  Frame();
  const bool over = S().state.soloRunOver;
  const std::string out = capture.Stop();
  S().state.soloScene = false;
  S().state.soloRunOver = false;
  EXPECT_NE(out.find(blocker + "/x/frame_0.5.png not written: its folder cannot be made"), std::string::npos) << out;
  // Two frames have run since SetUp emptied the log, and both are complete: a failed write does
  // not cut the frame short.
  EXPECT_EQ(S().scene->log, (std::vector<std::string>{"Update", "Render", "Update", "Render"}));
  EXPECT_TRUE(oxu::RunFailed());
  EXPECT_EQ(S().state.capture->notWritten, 1);
  EXPECT_TRUE(over) << out;
  EXPECT_NE(out.find("over at scene time 0.500: the last capture time is reached, but a capture was not written"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("the last capture is written"), std::string::npos) << out;
}

TEST_F(RenderLoopTest, LoaderProgressLeavesTheDefaultFramebufferAndNoProgram) {
  // A program and an eye framebuffer are bound on purpose, so the zeros expected below can only
  // come from LoaderProgress. It is called while a scene loads, and must not leave its caller
  // drawing into an unexpected target.
  S().post->Bind();
  Renderer().BeginEyeTarget(0);
  LoaderProgress(1.0f);
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), 0);
  EXPECT_EQ(Get(GL_CURRENT_PROGRAM), 0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
}

// The two programs the start-up builds for every scene ("../shaders/common/": the fixed-function
// stand-ins), drawn as the scenes draw with them: "MV" the camera, "Local" a row-major model matrix
// (the boxes' point field and moon square, the boat's and the rainbow's ring and moon, the forest's
// disc). The untextured one draws the current colour where the model matrix and the camera put the
// quad; the textured one draws its unit-0 texture times the current colour there.
TEST_F(RenderLoopTest, TheSharedProgramsDrawTheCurrentColourAndTheTextureWhereTheScenesPlaceThem) {
  ASSERT_NE(engine.FixedShader, nullptr);
  ASSERT_NE(engine.FixedTextureShader, nullptr);
  // A single red texel makes the product easy to follow: red (1, 0, 0) times the current colour
  // (0.2, 0.6, 1.0) gives (0.2, 0, 0), the textured program's expected picture.
  const std::uint8_t red[4] = {255, 0, 0, 255};
  const GLuint texture = oxu::test::RGBATexture(1, 1, red, GL_NEAREST);
  // The camera halves everything; the model matrix moves the quad half a unit right: the full-screen
  // quad lands on clip x -0.25 to 0.75, y -0.5 to 0.5.
  const float camera[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
  // Row-major, so the translation stands at the end of the first row, element 3. Applied before
  // the camera, x from -1 to 1 becomes -0.5 to 1.5 and then -0.25 to 0.75. The other order would
  // put the quad at 0 to 1, and the sample left of it would not tell a transposed matrix from a
  // right one as clearly.
  const float local[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const struct {
    TShader* program;
    float r, g, b;  // the picture inside the quad
  } cases[] = {{engine.FixedShader, 0.2f, 0.6f, 1.0f}, {engine.FixedTextureShader, 0.2f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    Renderer().BeginFullTarget();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // BeginFullTarget switches the depth test on. Depth test and blending are turned off so that
    // the quad's colour arrives unchanged whatever depth it has.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    c.program->Bind();
    c.program->SetMat4("MV", camera);
    c.program->SetMat4("Local", local);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(0.2f, 0.6f, 1.0f);
    DrawFullscreenQuad();
    glUseProgram(0);
    // The quad was drawn into the multisample framebuffer. The texture read below receives it
    // through this resolve.
    Renderer().ResolveFullTarget();
    const oxu::test::FloatPicture picture = oxu::test::ReadTexturePicture(Slot(VREngine2::kFullSlot).ColorTextures[0]);
    ASSERT_EQ(picture.rgba.size(), static_cast<size_t>(picture.width) * picture.height * 4);
    const auto at = [&picture](float u, float v, int channel) { return picture.At(u, v, channel); };
    // The picture from u 0.375 to 0.875 and v 0.25 to 0.75.
    EXPECT_NEAR(at(0.62f, 0.5f, 0), c.r, 0.02f);
    EXPECT_NEAR(at(0.62f, 0.5f, 1), c.g, 0.02f);
    EXPECT_NEAR(at(0.62f, 0.5f, 2), c.b, 0.02f);
    // Clip x -0.25 corresponds to u (-0.25 + 1) / 2 = 0.375, so u 0.3 lies just outside on the
    // left; v 0.85 lies above the upper edge at 0.75. The inside samples at u 0.62 are close to
    // the quad's centre, away from its edges.
    EXPECT_EQ(at(0.3f, 0.5f, 0) + at(0.3f, 0.5f, 1) + at(0.3f, 0.5f, 2), 0.0f) << "left of the placed quad";
    EXPECT_EQ(at(0.62f, 0.85f, 0) + at(0.62f, 0.85f, 1) + at(0.62f, 0.85f, 2), 0.0f) << "above the placed quad";
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// --- The passes' state table ---

GLint ResolveColourAttachment(GLuint resolveFramebuffer) {
  // Asking for an attachment needs the framebuffer to be bound. Only the draw binding is changed,
  // and it is put back, because the tests using this helper go on to check the bindings the passes
  // left.
  GLint previous = Get(GL_DRAW_FRAMEBUFFER_BINDING);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
  GLint name = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
  return name;
}

// Checks the origin too: a pass that draws to part of a target would have the right size and still
// be wrong.
void ExpectViewport(int width, int height) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], width);
  EXPECT_EQ(viewport[3], height);
}

TEST_F(RenderLoopTest, EyePassesLeaveTheirBindings) {
  // Both eyes go through the same sequence, but they do not leave the same bindings after the
  // resolve, as the branch below records.
  for (int eye : {0, 1}) {
    SCOPED_TRACE(eye);
    const TFrameBuffer& fb = Slot(eye);
    Renderer().BeginEyeTarget(eye);
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.MultisampleFramebuffer));
    EXPECT_EQ(Get(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(Get(GL_DRAW_BUFFER1), GL_COLOR_ATTACHMENT1);
    EXPECT_EQ(Get(GL_DRAW_BUFFER2), GL_COLOR_ATTACHMENT2);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    ExpectViewport(kWidth, kHeight);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    // The resolved colour 0 is attached again, not the spare texture.
    EXPECT_EQ(ResolveColourAttachment(fb.ResolveFramebuffer), static_cast<GLint>(fb.ColorTextures[0]));

    Renderer().ResolveEyeTarget(eye);
    // Eye 0 leaves its multisample and resolve framebuffers bound, while eye 1 returns to the
    // default one. Code that follows the resolve of eye 0 has to bind its own target before it
    // draws or reads.
    if (eye == 0) {
      EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.MultisampleFramebuffer));
      EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.ResolveFramebuffer));
    } else {
      EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), 0);
      EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    }

    // Called twice to show that a repeated call returns the same slot and keeps the same bindings;
    // it must not swap the spare texture back out.
    RenderTargetSlot* first = Renderer().BeginPostTarget(eye);
    RenderTargetSlot* second = Renderer().BeginPostTarget(eye);
    EXPECT_EQ(first, &Renderer().targets[eye]);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.MultisampleFramebuffer));
    EXPECT_EQ(Get(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(Get(GL_DRAW_BUFFER1), GL_NONE);
    // The post pass samples colour texture 0, so its result has to be resolved into another
    // texture. Reading and writing the same texture in one pass is undefined in OpenGL.
    EXPECT_EQ(ResolveColourAttachment(fb.ResolveFramebuffer), static_cast<GLint>(fb.SpareTexture));
    // For both eyes the viewport is compared with slot 1, which has the same size as slot 0.
    ExpectViewport(Slot(1).Width, Slot(1).Height);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), static_cast<GLint>(fb.ColorTextures[0]));

    Renderer().BindTargetTextures(first, S().post);
    EXPECT_EQ(Get(GL_CURRENT_PROGRAM), static_cast<GLint>(S().post->Program));
    // The matrix mode stays on the texture stack after the call, so code that wants to change
    // another matrix afterwards must select its mode first.
    EXPECT_EQ(Get(GL_MATRIX_MODE), GL_TEXTURE);
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    const GLuint expected[4] = {fb.ColorTextures[0], fb.ColorTextures[1], fb.ColorTextures[2],
                                fb.DepthTexture};
    // Each unit has its own 2D binding, and the query reports the active unit's, hence the switch
    // in the loop. Unit 0 is made active again afterwards, as the pass had left it.
    for (int unit = 0; unit < 4; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), static_cast<GLint>(expected[unit])) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);

    Renderer().EndPostTarget(eye);
    EXPECT_EQ(Get(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(RenderLoopTest, SingleOutputPassesUseTheirSlotsSize) {
  struct Pass {
    // Pointers to member functions let one loop drive all four pairs. A begin function returns the
    // slot it bound, and its resolve function has to be the partner for that slot.
    RenderTargetSlot* (VREngine2::*begin)();
    void (VREngine2::*resolve)();
    int slot, width, height;
  };
  const Pass passes[] = {
      {&VREngine2::BeginLargeTarget, &VREngine2::ResolveLargeTarget, 2, 195, 105},
      {&VREngine2::BeginLargeTarget2, &VREngine2::ResolveLargeTarget2, 3, 195, 105},
      {&VREngine2::BeginFullTarget, &VREngine2::ResolveFullTarget, 4, 130, 70},
      {&VREngine2::BeginQuarterTarget, &VREngine2::ResolveQuarterTarget, 5, 32, 17},
  };
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.slot);
    RenderTargetSlot* slot = (Renderer().*p.begin)();
    EXPECT_EQ(slot, &Renderer().targets[p.slot]);
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING),
              static_cast<GLint>(slot->framebuffer.MultisampleFramebuffer));
    EXPECT_EQ(Get(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    ExpectViewport(p.width, p.height);
    (Renderer().*p.resolve)();
    // GL_FRAMEBUFFER_BINDING is the same state as the draw binding, so this line and the next
    // together cover both. Unlike the resolve of eye 0, these passes end on the default
    // framebuffer.
    EXPECT_EQ(Get(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(RenderLoopTest, LightPassRefreshesOnlyColourZeroOfTheLargeTarget) {
  const TFrameBuffer& fb = Slot(2);
  // Mark resolved colour 1 with a known texel.
  const unsigned char marker[4] = {10, 20, 30, 40};
  glBindTexture(GL_TEXTURE_2D, fb.ColorTextures[1]);
  // Writes just the first texel, which is enough: a resolve that also copied colour 1 would
  // overwrite it along with the rest of the texture.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, marker);
  Renderer().BeginLargeTarget();
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  Renderer().ResolveLargeTarget();
  // glGetTexImage returns the whole level, so the buffer must hold the full texture even though
  // the checks look at the first texel.
  std::vector<unsigned char> texels(static_cast<size_t>(fb.Width) * fb.Height * 4);
  glBindTexture(GL_TEXTURE_2D, fb.ColorTextures[0]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[2], 255);
  glBindTexture(GL_TEXTURE_2D, fb.ColorTextures[1]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // The second read has replaced the whole buffer, so these bytes come from colour 1 and still
  // hold the marker.
  EXPECT_EQ(texels[0], 10);
  EXPECT_EQ(texels[3], 40);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderLoopTest, OverlayDrawsInsideAnEyePassWithoutErrors) {
  Renderer().BeginEyeTarget(0);
  engine.DeltaTime = 0.0f;  // line 4 prints an infinite rate
  Renderer().DrawOverlay(&engine);
  // The overlay leaves its own program bound. Whatever draws after it has to bind a program or
  // unbind this one.
  EXPECT_EQ(Get(GL_CURRENT_PROGRAM), static_cast<GLint>(Renderer().overlayProgram->Program));
  Renderer().ResolveEyeTarget(0);
  // Resolving eye 0 leaves its framebuffers bound, so the test returns to the default one itself.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
