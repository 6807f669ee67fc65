#include "engine/RenderLoop.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/AudioPlayer.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Part.h"
#include "engine/Timer.h"
#include "platform/ImageWindows.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextNumber.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"

TTexture loaderImage;

namespace oxu {

// Exit code of a run whose renderer could not start.
constexpr int kStartFailureExitCode = 1;

namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<float> ParseSeconds(std::string_view text, bool allowNegative = false) {
  text = TrimSpaces(text);
  if (text.empty()) return std::nullopt;
  // The text-number rule of every number the program reads: "nan", "inf" and what no float holds
  // are not times.
  const TextFloat read = ReadTextFloat(text);
  if (!read.Read() || read.end != text.data() + text.size()) return std::nullopt;
  if (read.value < 0.0f && !allowNegative) return std::nullopt;
  return read.value;
}

// Whether `text` is a number above 0 too large for a float (1e39): refused as too large, not as no
// number of seconds at all.
bool TooLargeForSeconds(std::string_view text) {
  text = TrimSpaces(text);
  const TextFloat read = ReadTextFloat(text);
  return read.beyondRange && read.end == text.data() + text.size() && text.front() != '-';
}

// The running loop's capture plan, for the report of the capture times it never reached, which the
// thread that ends the process makes (the main thread on Esc, the render thread at the show's end):
// the mutex keeps that report and the render thread's captures apart.
std::mutex captureMutex;
CapturePlan* livePlan = nullptr;

// The render threads that have read their hooks (RunRenderThread), for StartRenderThread's wait.
std::mutex hooksMutex;
std::condition_variable hooksRead;
int threadsWithHooks = 0;

void HooksAreRead() {
  {
    std::lock_guard<std::mutex> lock(hooksMutex);
    ++threadsWithHooks;
  }
  hooksRead.notify_all();
}

void ReportLivePlanUnreached() {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (livePlan) ReportUnreachedCaptures(*livePlan);
}

void CaptureDueFrames(Entrypoint& e, CapturePlan& plan, float sceneTime) {
  plan.anyFrame = true;
  plan.lastFrameTime = sceneTime;
  for (CapturePoint& point : plan.points) {
    if (point.done || sceneTime < point.seconds) continue;
    point.done = true;
    const std::string path = CapturePath(plan, point);
    if (CaptureFinishedPicture(e, path)) {
      std::printf("Capture: %s at scene time %.3f\n", path.c_str(), static_cast<double>(sceneTime));
    } else {
      // The run goes on to its end, which then has code 1.
      plan.notWritten += 1;
      MarkRunFailed();
    }
    std::fflush(stdout);
  }
}

bool AllCaptured(const CapturePlan& plan) {
  for (const CapturePoint& point : plan.points)
    if (!point.done) return false;
  return true;
}

// Ends the run of a scene played alone when it is over, with a line saying why, one for each
// capture time it did not reach, and its exit code: 1 when a capture was not written or the scene
// cannot run, else 0.
void EndSoloRunWhenDone(const Part& scene, RenderLoopState& state, float clock) {
  std::lock_guard<std::mutex> lock(captureMutex);
  CapturePlan* plan = state.capture ? &*state.capture : nullptr;
  const char* reason = nullptr;
  if (plan && AllCaptured(*plan)) {
    reason = plan->notWritten == 0 ? "the last capture is written"
                                   : "the last capture time is reached, but a capture was not written";
  }
  if (scene.finished) {
    reason = scene.cannotRun ? "the scene cannot run: a data file it needs is missing or unusable"
                             : "the scene is finished";
  }
  if (!reason) return;
  std::printf("Scene run: over at scene time %.3f: %s\n", static_cast<double>(clock), reason);
  const int unreached = plan ? ReportUnreachedCaptures(*plan) : 0;
  std::fflush(stdout);
  const bool failed = scene.cannotRun || unreached > 0 || (plan && plan->notWritten > 0);
  state.soloExitCode = failed ? kRunFailedExitCode : 0;
  state.soloRunOver = true;
}

}  // namespace

std::string CapturePath(const CapturePlan& plan, const CapturePoint& point) {
  return plan.directory + "/frame_" + point.label + ".png";
}

int ReportUnreachedCaptures(CapturePlan& plan) {
  int unreached = 0;
  for (CapturePoint& point : plan.points) {
    if (point.done) continue;
    point.done = true;
    unreached += 1;
    const std::string path = CapturePath(plan, point);
    if (plan.anyFrame) {
      std::printf("Capture: %s not written: the run ended before scene time %s (its last frame at %.3f)\n",
                  path.c_str(), point.label.c_str(), static_cast<double>(plan.lastFrameTime));
    } else {
      std::printf("Capture: %s not written: the run ended before scene time %s (no frame was drawn)\n",
                  path.c_str(), point.label.c_str());
    }
  }
  if (unreached > 0) {
    MarkRunFailed();
    std::fflush(stdout);
  }
  return unreached;
}

float SoloSceneClock::Observe(float timeBefore, float timeAfter, float step) {
  if (started) secondsSinceFirstFrame += step;
  started = true;
  if (timeAfter != timeBefore) sceneTimeMoves = true;
  return sceneTimeMoves ? timeAfter : static_cast<float>(secondsSinceFirstFrame);
}

std::optional<CapturePlan> ParseCaptureSetting(std::string_view setting, std::string* error, bool allowNegative) {
  auto refuse = [&](const std::string& what) -> std::optional<CapturePlan> {
    if (error) *error = "OXU_CAPTURE: \"" + std::string(setting) + "\" " + what;
    return std::nullopt;
  };
  const size_t colon = setting.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return refuse("is not DIR:T1,T2,... (a folder, ':' and times)");
  CapturePlan plan;
  plan.directory = std::string(setting.substr(0, colon));
  std::string_view times = setting.substr(colon + 1);
  if (times.empty()) return refuse("has no capture time after its ':'");
  while (true) {
    const size_t comma = times.find(',');
    const std::string_view token = times.substr(0, comma);
    const std::optional<float> seconds = ParseSeconds(token, true);
    if (!seconds && TooLargeForSeconds(token))
      return refuse("holds \"" + std::string(token) + "\", which is too large a time in seconds (beyond the float range)");
    if (!seconds) return refuse("holds \"" + std::string(token) + "\", which is not a time in seconds");
    if (*seconds < 0.0f && !allowNegative) {
      return refuse("holds \"" + std::string(token) +
                    "\": times below 0 are taken only for a scene played alone (OXU_SCENE)");
    }
    plan.points.push_back(CapturePoint{std::string(token), *seconds, false});
    if (comma == std::string_view::npos) break;
    times.remove_prefix(comma + 1);
  }
  return plan;
}

std::optional<float> ParseFixedStep(std::string_view text) {
  const std::optional<float> step = ParseSeconds(text);
  if (!step || !(*step >= kLeastFixedStep)) return std::nullopt;
  return step;
}

std::string FixedStepError(std::string_view text) {
  const std::optional<float> step = ParseSeconds(text);
  if (step && *step > 0.0f && *step < kLeastFixedStep) {
    return "OXU_FIXED_STEP: \"" + std::string(text) +
           "\" is too small a step: a million frames of it do not make a second (the least step is 0.000001 s)";
  }
  if (TooLargeForSeconds(text))
    return "OXU_FIXED_STEP: \"" + std::string(text) + "\" is too large a step in seconds (beyond the float range)";
  return "OXU_FIXED_STEP: \"" + std::string(text) + "\" is not a step in seconds above 0";
}

void ReadRenderLoopHooks(RenderLoopState& state) {
  // The program refuses a malformed value at start-up (ApplyProgramHooks); here one is only named.
  if (const char* step = std::getenv("OXU_FIXED_STEP"); step && *step) {
    state.fixedStep = ParseFixedStep(step);
    if (!state.fixedStep) std::printf("%s\n", FixedStepError(step).c_str());
  }
  if (const char* capture = std::getenv("OXU_CAPTURE"); capture && *capture) {
    std::string error;
    state.capture = ParseCaptureSetting(capture, &error, state.soloScene);
    if (!state.capture) std::printf("%s\n", error.c_str());
  }
  std::fflush(stdout);
}

bool CaptureFinishedPicture(Entrypoint& e, const std::string& path) {
  const TFrameBuffer& fb = e.renderer.targets[VREngine2::kEyeSlotLeft].framebuffer;
  const int width = fb.Width;
  const int height = fb.Height;
  if (width <= 0 || height <= 0) {
    std::printf("Capture: %s not written: the render target is empty\n", path.c_str());
    return false;
  }
  // The folder is made when it is missing, with its parents.
  std::error_code folderError;
  const std::filesystem::path folder = std::filesystem::path(ResolvePath(path)).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, folderError);
  if (folderError) {
    std::printf("Capture: %s not written: its folder cannot be made: %s\n", path.c_str(),
                folderError.message().c_str());
    return false;
  }
  cv::Mat rgba(height, width, CV_8UC4);
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  glBindTexture(GL_TEXTURE_2D, fb.SpareTexture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, rgba.data);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  // Texture row 0 is the bottom of the picture; image files start at the top.
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_BGRA2BGR);
  cv::flip(bgr, bgr, 0);
  bool written = false;
  try {
    written = cv::imwrite(ResolvePath(path), bgr);
  } catch (const cv::Exception& error) {
    std::printf("Capture: %s not written: %s\n", path.c_str(), error.what());
    return false;
  }
  if (!written) std::printf("Capture: %s not written: the file cannot be created\n", path.c_str());
  return written;
}

bool RenderLoopStartUp(Entrypoint& e, RenderLoopState& state) {
  Data_Interface& engine = *e.engine;
  const bool ok = e.renderer.Start(false, 100, 100, e.width, e.height, e.fullscreen);
  e.renderer.startOk = ok ? 1 : 0;
  if (e.fullscreen) SDL_ShowCursor(0);
  engine.WindowReady = true;
  engine.Renderer = &e.renderer;
  if (!ok) return false;
  RenderLoopLoadScene(e, state);
  return true;
}

void RenderLoopLoadScene(Entrypoint& e, RenderLoopState& state) {
  Data_Interface& engine = *e.engine;
  // OpenCV's windows may make a GL context of their own current; the window layer hands this
  // thread's back after each call.
  SetProgramImageWindowsAfterCall([&e] {
    SDL_GL_MakeCurrent(e.renderer.window, static_cast<SDL_GLContext>(e.renderer.glContext));
  });
  // The two shared programs are made once for the process and built afresh by each start-up (one
  // made again in this process, as the tests do, has a context of its own): a pointer a scene keeps
  // to them never dangles.
  if (!engine.FixedShader) engine.FixedShader = new TShader();
  *engine.FixedShader = TShader();
  engine.FixedShader->Load("../shaders/common/v_fixed.cpp", "../shaders/common/f_fixed.cpp");
  if (!engine.FixedTextureShader) engine.FixedTextureShader = new TShader();
  *engine.FixedTextureShader = TShader();
  engine.FixedTextureShader->Load("../shaders/common/v_fixed.cpp",
                                  "../shaders/common/f_fixedtexture.cpp");
  engine.SharedCompute.LoadVolumes("../newresources//velocity.dat", "../newresources/voronoimap.bin");
  engine.ProgressCallback = LoaderProgress;
  // The picture is made in this start-up's context: a record left by an earlier start-up in the same
  // process names a texture of another context.
  loaderImage = TTexture();
  loaderImage.LoadFromFile("..//newresources//theloader.jpg", true);
  Part* scene = e.runTool ? nullptr : engine.Parts[0];
  if (scene) {
    scene->engine = &engine;
    scene->Init();
    scene->PostInit();
  }
  e.started = true;
  // The frame timer starts now, so loading time does not enter the first step.
  GetDeltaTime();
  state.previousSecondReading = 0.0f;
}

void RenderLoopFrame(Entrypoint& e, RenderLoopState& state) {
  Data_Interface& engine = *e.engine;
  VREngine2& renderer = e.renderer;
  // The second reading covers only the moment between this frame's two readings, so the step is
  // the frame interval less that moment of the previous frame.
  const float first = GetDeltaTime();
  float dt = first - state.previousSecondReading;
  state.previousSecondReading = GetDeltaTime();
  if (dt > 1.0f) dt = 0.0f;
  if (state.fixedStep) dt = *state.fixedStep;
  if (engine.Audio) engine.Audio->Play(0);
  e.time += dt;
  engine.DeltaTime = dt;
  SDL_GL_MakeCurrent(renderer.window, static_cast<SDL_GLContext>(renderer.glContext));
  renderer.PollInput(false);
  const float soloTime = DispatchAndObserve(e, state, dt);
  const TFrameBuffer& slot0 = renderer.targets[VREngine2::kEyeSlotLeft].framebuffer;
  glViewport(0, 0, slot0.Width, slot0.Height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  e.RenderEye(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, slot0.SpareTexture);
  DrawFullscreenQuad();
  const float captureTime = CaptureDue(e, state, soloTime);
  SDL_GL_SwapWindow(renderer.window);
  EndSoloRunIfDone(e, state, captureTime);
}

float DispatchAndObserve(Entrypoint& e, RenderLoopState& state, float dt) {
  Part* scene = e.engine->Parts[0];
  const float sceneTimeBefore = scene ? scene->time : 0.0f;
  e.DispatchInput();
  return state.soloScene && scene ? state.soloClock.Observe(sceneTimeBefore, scene->time, dt) : 0.0f;
}

float CaptureDue(Entrypoint& e, RenderLoopState& state, float soloTime) {
  // The show's scene time is what its Render published.
  const float captureTime = state.soloScene && e.engine->Parts[0] ? soloTime : e.engine->Aux[0];
  if (state.capture) {
    std::lock_guard<std::mutex> lock(captureMutex);
    CaptureDueFrames(e, *state.capture, captureTime);
  }
  return captureTime;
}

void EndSoloRunIfDone(Entrypoint& e, RenderLoopState& state, float captureTime) {
  if (state.soloScene && e.engine->Parts[0]) EndSoloRunWhenDone(*e.engine->Parts[0], state, captureTime);
}

void RunRenderThread(bool (*startUp)(Entrypoint&, RenderLoopState&),
                     void (*frame)(Entrypoint&, RenderLoopState&), const char* name) {
  // Entrypoint::Init sets both before it starts this thread.
  Entrypoint* e = renderEntrypoint;
  if (!e || !e->engine) {
    HooksAreRead();
    return;
  }
  RenderLoopState state;
  state.soloScene = e->makeScene != nullptr;
  ReadRenderLoopHooks(state);
  if (state.capture) {
    std::lock_guard<std::mutex> lock(captureMutex);
    livePlan = &*state.capture;
    SetExitReport(ReportLivePlanUnreached);
  }
  HooksAreRead();
  if (!startUp(*e, state)) {
    // Without a window the program could only be ended from outside; the reason is already printed.
    std::printf("%s - the renderer could not start; the program ends\n", name);
    ExitProcess(kStartFailureExitCode);
  }
  if (e->runTool) {
    const int code = e->runTool(*e->engine);
    std::printf("Tool %s: ended with code %d\n", e->toolName.c_str(), code);
    ReportLivePlanUnreached();
    if (code == 0 && RunFailed()) std::printf("A picture could not be written (see above): the run ends with code 1\n");
    ExitProcess(code);
  }
  while (!state.soloRunOver) frame(*e, state);
  ExitProcess(state.soloExitCode);
}

void StartRenderThread(void (*body)()) {
  std::unique_lock<std::mutex> lock(hooksMutex);
  const int before = threadsWithHooks;
  std::thread(body).detach();
  hooksRead.wait(lock, [before] { return threadsWithHooks > before; });
}

}  // namespace oxu

void RenderLoop() { oxu::RunRenderThread(oxu::RenderLoopStartUp, oxu::RenderLoopFrame, "RenderLoop"); }

void LoaderProgress(float step) {
  Entrypoint* e = renderEntrypoint;
  if (!e) return;
  VREngine2& renderer = e->renderer;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  SDL_GL_MakeCurrent(renderer.window, static_cast<SDL_GLContext>(renderer.glContext));
  const TFrameBuffer& slot0 = renderer.targets[VREngine2::kEyeSlotLeft].framebuffer;
  glViewport(0, 0, slot0.Width, slot0.Height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
