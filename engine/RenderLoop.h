// The render thread: opens the window and GL context on itself, loads the shared programs and
// particle fields, initialises the current scene (entry 0 of the engine's scene table), then runs
// the frame loop forever: time step, music, input, Update, Render of eye 0, present. With a tool to
// run (OXU_TOOL) it runs the tool instead of the scene and the frame loop.
//
// Test hooks, read once at start-up from the environment (off unless set):
//   OXU_FIXED_STEP=S        every frame's time step is S seconds (above 0) instead of the measured one;
//   OXU_CAPTURE=DIR:T1,...  at the first frame whose scene time (engine Aux[0]) reaches each Ti,
//                           slot 0's spare texture (the finished picture) is written as
//                           DIR/frame_<Ti>.png (DIR and its parents made when missing). A picture
//                           that cannot be written is reported in one line and the run, which goes
//                           on, ends with code 1 (platform/Process.h, MarkRunFailed). A capture time
//                           the run never reaches, however it ends (the show's end, a scene that
//                           finishes, Esc, a tool's end), is reported in one line as it ends, and
//                           the run ends with code 1 (ReportUnreachedCaptures, an exit report).
// The program refuses a malformed value of either before any window opens (engine/ProgramTables.h).
// A scene played alone (Entrypoint::makeScene set, OXU_SCENE) is timed by its own clock instead
// (SoloSceneClock; times below 0 allowed), and the loop ends once the scene sets `finished` or right
// after the last capture: with code 0, or 1 when a capture was not written or the scene cannot run
// (`cannotRun`: a data file it needs is missing or unusable).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/TTexture.h"

class Entrypoint;

// Thread body started detached by Entrypoint::Init; reaches the Entrypoint through
// renderEntrypoint. Returns only when that is null; a renderer that cannot start ends the process
// with a non-zero exit code, the end of a scene played alone with code 0, and a tool
// (Entrypoint::runTool), run once the start-up is done in place of the scene's Init, with its code.
void RenderLoop();

// The engine's loading-progress callback (render thread, while a scene loads): binds framebuffer 0
// and no program, makes the context current, clears the window to opaque black at slot 0's size. It
// does not swap, so loading shows no picture; the step does not change what it does.
void LoaderProgress(float step);

// The loader image, filled at start-up from "..//newresources//theloader.jpg"; nothing draws it.
extern TTexture loaderImage;

namespace oxu {

// One capture time of OXU_CAPTURE: the time as written (names the file) and its value in seconds.
struct CapturePoint {
  std::string label;
  float seconds = 0.0f;
  bool done = false;
};

struct CapturePlan {
  std::string directory;
  std::vector<CapturePoint> points;  // in the order given
  int notWritten = 0;                // capture times reached whose picture could not be written
  bool anyFrame = false;             // a frame has been drawn, at capture time lastFrameTime
  float lastFrameTime = 0.0f;
};

// The file of a capture time: DIR/frame_<Ti>.png.
std::string CapturePath(const CapturePlan& plan, const CapturePoint& point);

// Names each capture time of plan not reached yet in one line ("Capture: <file> not written: the run
// ended before scene time <Ti> ..."), marks it done, and marks the run failed when there was one.
// Returns how many. For the end of a run; the render loop reports its own plan so as it ends.
int ReportUnreachedCaptures(CapturePlan& plan);

// Parses "DIR:T1,T2,..." (the last ':' separates the folder from the times). Every time is a finite
// number of seconds, 0 or more (below 0 too when allowNegative: a scene played alone). Nothing, with
// one line in *error naming the setting and what is wrong, when there is no folder, no time, or one
// time that is empty or not such a number.
std::optional<CapturePlan> ParseCaptureSetting(std::string_view setting, std::string* error,
                                               bool allowNegative = false);

// The clock the captures of a scene played alone follow: the scene's own `time` once it has moved
// from its value before the first frame's Update; for a scene without a clock (its time never
// changes), the seconds of frame steps since its first frame (0 at the first frame).
struct SoloSceneClock {
  // Called once per frame with the scene's time before and after its Update and the frame's step;
  // returns the capture time of that frame.
  float Observe(float timeBefore, float timeAfter, float step);

  bool started = false;
  bool sceneTimeMoves = false;
  double secondsSinceFirstFrame = 0.0;
};

// Parses OXU_FIXED_STEP: a finite step of at least kLeastFixedStep seconds; nothing otherwise. A step
// of 0 would hold every clock, so no capture time and no end would come, and a step so small that a
// million frames do not make a second comes to the same in practice. FixedStepError is the line
// naming a value it refuses, and why.
inline constexpr float kLeastFixedStep = 1e-6f;
std::optional<float> ParseFixedStep(std::string_view text);
std::string FixedStepError(std::string_view text);

// The render thread's state between frames.
struct RenderLoopState {
  float previousSecondReading = 0.0f;
  std::optional<float> fixedStep;
  std::optional<CapturePlan> capture;
  // A scene played alone: its clock, and set once its run is over (the loop then ends with
  // soloExitCode).
  bool soloScene = false;
  SoloSceneClock soloClock;
  bool soloRunOver = false;
  int soloExitCode = 0;
};

// The one-time start-up of the render thread on e (window, context, shared programs and fields,
// progress callback, loader image, the scene's Init and PostInit unless a tool is to run, timer
// restart). False when the renderer could not start (the reason has been printed); the window and
// scene are then unusable.
bool RenderLoopStartUp(Entrypoint& e, RenderLoopState& state);

// The part of the start-up after the window and context exist, shared by both render loops: the
// shared programs and fields, progress callback, loader image, the scene's Init and PostInit,
// started flag, timer restart.
void RenderLoopLoadScene(Entrypoint& e, RenderLoopState& state);

// The frame steps both render loops share. DispatchAndObserve runs Entrypoint::DispatchInput (the
// scene's Update) and returns the clock of a scene played alone (0 otherwise); CaptureDue, after
// the frame's pictures are drawn, writes the captures due at the frame's capture time (the scene
// played alone's clock, else the show's published Aux[0]) and returns that time; EndSoloRunIfDone
// ends the run of a scene played alone once it is over: one line saying why, one for each capture
// time it did not reach, and its exit code in state.soloExitCode.
float DispatchAndObserve(Entrypoint& e, RenderLoopState& state, float dt);
float CaptureDue(Entrypoint& e, RenderLoopState& state, float soloTime);
void EndSoloRunIfDone(Entrypoint& e, RenderLoopState& state, float captureTime);

// The body of both render threads: hooks, start-up (the process ends with a non-zero code when it
// fails, the line naming the loop), the tool of OXU_TOOL in place of the frames, else frames until
// a scene played alone is over. Whichever thread ends the process, the capture times the run never
// reached are reported first and turn an exit with code 0 into code 1.
void RunRenderThread(bool (*startUp)(Entrypoint&, RenderLoopState&),
                     void (*frame)(Entrypoint&, RenderLoopState&), const char* name);

// Main thread: starts `body` (RenderLoop or RenderLoopVR) on a detached thread and returns once that
// thread has read the run's hooks, and with them set the report of the capture times the run may
// never reach (or has found nothing to run). The main loop, which may end the run at its first step
// (a signal held through the start-up), ends it then as every later end does, with that report.
void StartRenderThread(void (*body)());

// One frame of the render loop on e.
void RenderLoopFrame(Entrypoint& e, RenderLoopState& state);

// Reads the test hooks from the environment into state (unset or empty: off), printing one line for
// a bad value, which is then left off; capture times below 0 are taken when state.soloScene is set.
void ReadRenderLoopHooks(RenderLoopState& state);

// Writes slot 0's spare texture of e's renderer as a PNG file, making its folder when missing; false
// (with one line printed naming the file) when it cannot be written. Render thread only.
bool CaptureFinishedPicture(Entrypoint& e, const std::string& path);

}  // namespace oxu
