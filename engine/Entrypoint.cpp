#include "engine/Entrypoint.h"

#include <cstdint>
#include <cstdio>
#include <thread>

#include "engine/AudioPlayer.h"
#include "engine/Data_Interface.h"
#include "engine/Part.h"
#include "engine/RenderLoop.h"
#include "engine/RenderLoopVR.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/Part_Other.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"

Entrypoint* renderEntrypoint = nullptr;
float vrTimeScale = 1.0f;

Entrypoint::Entrypoint() = default;

Entrypoint::~Entrypoint() = default;

// The pointer never changes after Init, and the render thread reads it every frame; writing it only
// when it differs keeps the main thread from rewriting a field the other thread is reading.
void Entrypoint::Frame(Data_Interface* engine) {
  if (this->engine != engine) this->engine = engine;
}

void Entrypoint::Init(Data_Interface* engine) {
  this->engine = engine;
  for (Part*& entry : engine->Parts) entry = nullptr;
  // Construction order and table entries are fixed; the boat scene built into entry 0 is replaced
  // by the show (or by the scene played alone) and stays allocated, referenced by nothing.
  engine->Parts[8] = new Part_KinectEffect();
  engine->Parts[0] = new Part_ParticleShadowBoat();
  engine->Parts[2] = new Part_ParticleShadowRainbow();
  engine->Parts[5] = new Part_ParticleShadowForest();
  engine->Parts[1] = new Part_ParticleShadowSkull();
  engine->Parts[4] = new Part_ParticleShadow();
  engine->Parts[6] = new Part_LidarAO();
  engine->Parts[7] = new Part_LidarAOStart();
  engine->Parts[3] = new Part_DEMOLidarTree();
  engine->Parts[0] = makeScene ? makeScene() : new Part_Other();
  if (!engine->Audio && !runTool) {
    engine->Audio = new AudioPlayer();
    engine->Audio->InitInBackground();
  }
  time = 0.0;
  renderEntrypoint = this;
  started = false;
  std::thread(vrEnabled ? RenderLoopVR : RenderLoop).detach();
}

void Entrypoint::DispatchInput() {
  engine->Renderer = &renderer;
  engine->VRMode = vrEnabled;
  // The render size is the size of the eye targets the scene draws into: the start-up size on the
  // desktop (the renderer makes its targets at the window's size), the headset's own on the stereo
  // path, whatever the companion window's. Before the renderer has targets, the start-up size.
  const bool sized = renderer.renderWidth > 0 && renderer.renderHeight > 0;
  engine->Width = static_cast<float>(sized ? static_cast<int64_t>(renderer.renderWidth) : width);
  engine->Height = static_cast<float>(sized ? static_cast<int64_t>(renderer.renderHeight) : height);
  Part* scene = engine->Parts[0];
  if (engine->Keys[30].exchange(false) && scene) scene->OnAction();
  engine->Keys[31] = false;
  if (!renderer.devices.empty()) {
    const DeviceRecord& d = renderer.devices.front();
    for (int i = 0; i < 3; ++i) engine->ControllerPosition[i] = d.position[i];
    if (d.index >= 0 && d.index < 10) {
      const ControllerState& c = renderer.controllers[d.index];
      engine->GripHeld = c.gripLatch;
      engine->MenuPressed = c.menuPressed;
      engine->PadTouched = c.touchpadTouched;
      engine->TriggerPressed = c.triggerPressed;
      engine->PadPressed = c.touchpadPressed;
      engine->AxisX = c.axisTravel[0];
      engine->AxisY = c.axisTravel[1];
      engine->AxisStepX = c.axisDelta[0];
      engine->AxisStepY = c.axisDelta[1];
      engine->PadX = c.axis[0];
      engine->PadY = c.axis[1];
      engine->Toggle = c.toggleCount;
    }
    // The engine keeps the pose row-major: element (r, c) of the column-major pose goes to 4r + c.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) engine->ControllerPose.m[4 * r + c] = d.pose[4 * c + r];
    vrTimeScale = 1.0f;
    if (engine->TriggerPressed && scene) scene->OnAction();
    if (engine->PadTouched) vrTimeScale = 0.0f;
  }
  if (!scene) return;
  scene->Update(engine);
  if (!vrEnabled || !placeScene) return;
  const oxu::HeadsetView view = placeScene(*scene);
  if (!view.DrawsPicture()) {
    if (!noPictureReported) {
      std::printf("Headset: %s draws no picture of its own: %s\n", sceneName.empty() ? "the scene" : sceneName.c_str(),
                  view.noPicture);
      std::fflush(stdout);
      noPictureReported = true;
    }
    return;
  }
  engine->EyeOffset[0] = view.eyeOffset.x;
  engine->EyeOffset[1] = view.eyeOffset.y;
  engine->EyeOffset[2] = view.eyeOffset.z;
  engine->EyeTurn = view.turnDegrees;
  engine->EyeScale = view.scale;
  engine->EyePitch = view.pitchDegrees;
  // A far plane the placement states holds from this frame's eyes on; with none, the far plane stays
  // as the start-up or the scene itself set it.
  if (view.farPlane > 0.0f && renderer.farClip != view.farPlane) {
    renderer.farClip = view.farPlane;
    renderer.SetUpEyeMatrices();
  }
}

void Entrypoint::RenderEye(int eye) {
  if (!engine) return;
  engine->Eye = eye;
  Vector3 position;
  position.x = engine->EyeOffset[0];
  position.y = engine->EyeOffset[1];
  position.z = engine->EyeOffset[2];
  const Matrix4 viewProjection =
      renderer.EyeViewProjection(eye, position, engine->EyeTurn, engine->EyeScale, engine->EyePitch);
  const Matrix4 view = renderer.EyeViewAt(eye, position, engine->EyeTurn, engine->EyeScale, engine->EyePitch);
  const Matrix4 eyeView = renderer.EyeView(eye);
  const Matrix4 projection = renderer.EyeProjection(eye);
  for (int i = 0; i < 16; ++i) {
    engine->MVP[i] = viewProjection[i];
    engine->View[i] = view[i];
    engine->EyeView[i] = eyeView[i];
    engine->Projection[i] = projection[i];
  }
  if (engine->Parts[0]) engine->Parts[0]->Render(engine);
}

std::string Entrypoint::StatusLine() const {
  const char* format =
      "ttime: %.3f      X: %.3f       Y: %.3f     _Z: %.2f   FPS: %.3f      Aux: %.3f      "
      "Toggle: %2f      Accum: %.2f , %.2f";
  const double fps = 1.0 / static_cast<double>(engine->DeltaTime);
  const auto print = [&](char* buffer, size_t size) {
    return std::snprintf(buffer, size, format, time, static_cast<double>(engine->MouseX.load()),
                         static_cast<double>(engine->MouseY.load()),
                         static_cast<double>(engine->Wheel.load()), fps,
                         static_cast<double>(engine->Aux[0]), static_cast<double>(engine->Toggle),
                         static_cast<double>(engine->AxisX), static_cast<double>(engine->AxisY));
  };
  // Large values can make the text arbitrarily long, so it is measured first and built whole.
  const int length = print(nullptr, 0);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  print(text.data(), text.size() + 1);
  return text;
}

void Entrypoint::PresentFrame(VREngine2& renderer) {
  renderer.BeforePresent();
  renderer.Present();
}

void Entrypoint::ClearFrame(VREngine2& renderer) { renderer.ClearMultisample(); }

void Entrypoint::IdleStep() {}
