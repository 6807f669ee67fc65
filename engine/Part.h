// The scene interface: the render thread drives the scene in entry 0 of the engine's scene table
// only through these virtual operations, and every scene (production and prototype) carries the
// base fields below.
//
// Calling order, fixed by the render thread: engine := the engine object; Init(); PostInit(); then
// every frame OnAction() when key '1' was down, Update(engine), Render(engine) for each eye.
// All operations run on the render thread (the thread holding the GL context); constructors run on
// the main thread and make no GL call, read no file and start no thread.
#pragma once
#include "assets/FpsLogger.h"

struct Data_Interface;
class VREngine2;

class Part {
 public:
  // Draws the eye engine->Eye through the renderer's passes.
  virtual void Render(Data_Interface* engine) = 0;
  // Advances the scene: copies the time step and pointer, advances the clock, decides finished.
  virtual void Update(Data_Interface* engine) = 0;
  // Never called.
  virtual void Hook2() = 0;
  // Called when key '1' is down (and, in VR, while the trigger is pressed).
  virtual void OnAction() = 0;
  // Never called.
  virtual void Hook4() = 0;
  virtual ~Part() = default;
  // First load stage, after engine is set: programs, textures, particle sources; may call the
  // engine's progress callback and start loader threads.
  virtual void Init() = 0;
  // Second load stage, right after Init: joins loader threads and uploads what they produced.
  virtual void PostInit() = 0;

  // Frame-rate log record; production scenes log through members of their own and never open it.
  FpsLogger fpsLog;
  float time = 0.0f;             // scene clock, seconds
  int frameCount = 0;            // frames seen by Update
  float deltaTime = 0.0f;        // the scene's time step of the current frame, seconds
  float mouseX = 0.0f;           // copies of the engine's pointer position
  float mouseY = 0.0f;
  VREngine2* renderer = nullptr;  // copied from the engine in Render
  // Set by the render thread before Init; null until then (the engine object lives for the whole run).
  Data_Interface* engine = nullptr;
  int eye = 0;                   // the eye being drawn, copied from the engine in Render
  bool finished = false;         // once set, Render draws nothing; Update keeps running
  // Set with `finished` by a scene that ends because a data file it needs is missing or unusable
  // (after its line saying so): a run that plays it alone then ends with code 1.
  bool cannotRun = false;
};
