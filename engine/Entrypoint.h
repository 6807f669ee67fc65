// The program's start-up interface: holds the settings of the start-up dialog and the renderer, fills
// the engine's scene table, creates the music player and starts the render thread (RenderLoop), whose
// body then works on this object. One instance, created by the program entry and never freed.
//
// Threads: construction, Init and Frame run on the main thread; DispatchInput, RenderEye and
// StatusLine on the render thread. Init finishes every write it makes before the render thread
// starts, so that thread sees them without further synchronisation.
#pragma once
#include <string>

#include "engine/HeadsetView.h"
#include "engine/Prototype_Part.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"

struct Data_Interface;
class Part;

class Entrypoint : public Prototype_Part {
 public:
  Entrypoint();
  // Main thread, every main-loop step: stores the engine pointer.
  void Frame(Data_Interface* engine) override;
  ~Entrypoint() override;
  // Main thread, once: builds the ten production scenes into the scene table (entry 0 the show, or
  // the scene makeScene returns when it is set),
  // creates and initialises the music player when the engine has none and no tool is to run, and
  // starts the render thread
  // detached.
  void Init(Data_Interface* engine) override;

  // Render thread, every frame: copies the render size (the renderer's eye-target size once it has
  // targets, so the headset's on the stereo path; the start-up size before), VR flag and renderer
  // into the engine, calls
  // the current scene's OnAction when key '1' is down (clearing it), clears key '2', copies the first
  // tracked controller's state on the headset path, and ends with the scene's Update; on the headset
  // path the scene's placement (placeScene) then gives the engine's EyeOffset, turn, tilt and scale,
  // and the renderer's far plane when it states one.
  void DispatchInput();
  // Render thread: sets the engine's eye and its four camera matrices for the eye (with the engine's
  // EyeOffset as position) and calls the current scene's Render. Does nothing before Init.
  void RenderEye(int eye);
  // The console status text (time, mouse, wheel, frame rate, Aux[0], toggle, touchpad travel).
  std::string StatusLine() const;

  // Render thread: the end of a stereo frame, VREngine2::BeforePresent then VREngine2::Present.
  static void PresentFrame(VREngine2& renderer);
  // Render thread: the stereo frame's clear state, VREngine2::ClearMultisample.
  static void ClearFrame(VREngine2& renderer);
  // A step with nothing to do; any thread.
  static void IdleStep();

  // Start-up settings: written by the program entry and the dialog before Init, read by the render
  // thread.
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  bool vrEnabled = false;
  // Two matrices set to the identity at construction; nothing reads them.
  TMat4 matrices[2];
  VREngine2 renderer;
  // Set by the render thread once the current scene's Init and PostInit are done.
  bool started = false;
  Data_Interface* engine = nullptr;
  // Sum of the render thread's frame steps, seconds.
  double time = 0.0;
  // Set before Init to play one scene alone (OXU_SCENE): Init puts the scene it makes into entry 0
  // in place of the show, and the render loop ends the run when that scene is done.
  Part* (*makeScene)() = nullptr;
  std::string sceneName;
  // Where the headset stands the viewer before the current scene (the program's table entry for it,
  // the show's when no scene is chosen): read after every Update while VR is on. Null: the eye
  // offset stays as the scene leaves it.
  oxu::HeadsetPlacer placeScene = nullptr;
  // Set once the stereo path has printed that the scene draws no picture of its own (render thread).
  bool noPictureReported = false;
  // Set before Init to run a tool (OXU_TOOL) in place of any scene: the render thread calls it once
  // its window and GL context exist, and the process ends with the code it returns.
  int (*runTool)(Data_Interface& engine) = nullptr;
  std::string toolName;
};

// The Entrypoint the render thread works on; set by Entrypoint::Init just before the thread starts.
extern Entrypoint* renderEntrypoint;
// The factor the headset loop applies to its measured time step; 1 unless the touchpad is touched.
extern float vrTimeScale;
