#include "engine/RenderLoopVR.h"

#include <SDL2/SDL.h>

#include "engine/AudioPlayer.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Timer.h"

namespace oxu {

float StereoStep(float raw, float timeScale) {
  const float dt = raw * timeScale;
  if (dt > 1.0f) return 0.01f;
  if (dt < 0.001f) return 0.001f;
  return dt;
}

float StereoFrameStep(float measured, float timeScale, std::optional<float> fixedStep) {
  return fixedStep ? *fixedStep : StereoStep(measured, timeScale);
}

bool RenderLoopVRStartUp(Entrypoint& e, RenderLoopState& state) {
  Data_Interface& engine = *e.engine;
  const bool ok = e.renderer.Start(true, 100, 100, 1280, 720, false);
  e.renderer.startOk = ok ? 1 : 0;
  engine.WindowReady = true;
  engine.Renderer = &e.renderer;
  if (!ok) return false;
  RenderLoopLoadScene(e, state);
  return true;
}

void RenderLoopVRFrame(Entrypoint& e, RenderLoopState& state) {
  Data_Interface& engine = *e.engine;
  VREngine2& renderer = e.renderer;
  const float dt = StereoFrameStep(GetDeltaTime(), vrTimeScale, state.fixedStep);
  // As on the desktop, the music is asked to play every frame: a show to its music plays to it here too.
  if (engine.Audio) engine.Audio->Play(0);
  e.time += dt;
  engine.DeltaTime = dt;
  SDL_GL_MakeCurrent(renderer.window, static_cast<SDL_GLContext>(renderer.glContext));
  renderer.UpdatePoses();
  renderer.PollInput(true);
  renderer.ClearMultisample();
  // The scene sees the controllers of the previous frame: the device list is rebuilt after it.
  const float soloTime = DispatchAndObserve(e, state, dt);
  renderer.UpdateDevices(Vector3(0, 0, 0));
  e.RenderEye(0);
  e.RenderEye(1);
  const float captureTime = CaptureDue(e, state, soloTime);
  renderer.BeforePresent();
  renderer.Present();
  EndSoloRunIfDone(e, state, captureTime);
}

}  // namespace oxu

void RenderLoopVR() { oxu::RunRenderThread(oxu::RenderLoopVRStartUp, oxu::RenderLoopVRFrame, "RenderLoopVR"); }
