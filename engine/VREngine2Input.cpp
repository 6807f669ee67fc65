// VREngine2: the render thread's input poll and the eye matrices.
#include <SDL2/SDL_events.h>

#include "engine/Data_Interface.h"
#include "engine/HeadsetView.h"
#include "engine/VREngine2.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr SDL_Keycode kKeyEscape = 27;
constexpr SDL_Keycode kKeyQ = 113;
constexpr SDL_Keycode kKeyC = SDLK_c;

Matrix4 Translation(const Vector3& position) {
  Matrix4 t;
  t.Translate(position.x, position.y, position.z);
  return t;
}

// The placement of the scene before the head: moved by `position`, then turned about the vertical
// (x' = x cos + z sin, z' = z cos - x sin; column-major), then tilted about the level axis through a
// standing viewer's eyes (y' = y cos - z sin, z' = y sin + z cos about eye height), then scaled about
// the origin.
Matrix4 Placement(const Vector3& position, float turnDegrees, float scale, float pitchDegrees) {
  Matrix4 placed = Translation(position);
  if (turnDegrees != 0.0f) {
    const double radians = static_cast<double>(turnDegrees) * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    Matrix4 turn;
    turn[0] = c;
    turn[2] = -s;
    turn[8] = s;
    turn[10] = c;
    placed = turn * placed;
  }
  if (pitchDegrees != 0.0f) {
    const double radians = static_cast<double>(pitchDegrees) * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    Matrix4 tilt;
    tilt[5] = c;
    tilt[6] = s;
    tilt[9] = -s;
    tilt[10] = c;
    Vector3 down, up;
    down.x = down.z = up.x = up.z = 0.0f;
    down.y = -oxu::kStandingEyeHeight;
    up.y = oxu::kStandingEyeHeight;
    placed = Translation(up) * tilt * Translation(down) * placed;
  }
  if (scale != 1.0f) {
    Matrix4 grow;
    grow[0] = grow[5] = grow[10] = scale;
    placed = grow * placed;
  }
  return placed;
}
}  // namespace

bool VREngine2::PollInput(bool processDevices) {
  // The main thread is the only reader of the SDL queue; it forwards the key, window and quit events
  // the renderer wants into the engine's hand-off queue, which is drained here.
  bool quit = false;
  SDL_Event event;
  while (engine.RenderEvents.Pop(&event)) {
    if (event.type == SDL_QUIT) {
      quit = true;
    } else if (event.type == SDL_KEYDOWN) {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == kKeyEscape || key == kKeyQ) quit = true;
      if (key == kKeyC) cToggle = !cToggle;
    }
  }
  if (!processDevices) return true;
  if (!vrSystem) return quit;
  oxu::VREvent vrEvent;
  while (vrSystem->PollNextEvent(&vrEvent)) ProcessDeviceEvent(vrEvent.type, vrEvent.device);
  // Only indices 0 to 9 have a controller record.
  for (int device = 0; device < 10; ++device) {
    oxu::VRControllerState state;
    if (vrSystem->GetControllerState(device, &state)) UpdateControllerState(controllers[device], state);
  }
  return quit;
}

void VREngine2::UpdateControllerState(ControllerState& c, const oxu::VRControllerState& state) {
  using oxu::VRButtonMask;
  for (int a = 0; a < 5; ++a) {
    c.axis[2 * a] = state.axis[a].x;
    c.axis[2 * a + 1] = state.axis[a].y;
  }
  c.buttonsPressed = state.buttonsPressed;
  const bool trigger = state.buttonsPressed & VRButtonMask(oxu::kVRButtonTrigger);
  const bool grip = state.buttonsPressed & VRButtonMask(oxu::kVRButtonGrip);
  c.touchpadTouched = (state.buttonsTouched & VRButtonMask(oxu::kVRButtonTouchpad)) ? 1 : 0;
  c.touchpadPressed = (state.buttonsPressed & VRButtonMask(oxu::kVRButtonTouchpad)) ? 1 : 0;
  c.triggerPressed = trigger ? 1 : 0;
  c.menuPressed = (state.buttonsPressed & VRButtonMask(oxu::kVRButtonMenu)) ? 1 : 0;
  if (trigger) {
    if (!c.triggerLatch) c.toggleCount += 1;
    c.triggerLatch = 1;
  } else {
    c.triggerLatch = 0;
  }
  if (grip) {
    if (!c.gripLatch) c.toggleCount -= 1;
    c.gripLatch = 1;
  } else {
    c.gripLatch = 0;
  }
  if (c.touchpadTouched) {
    // A new touch starts with zero change.
    if (!c.touchpadTouchedBefore)
      for (int i = 0; i < 10; ++i) c.axisReference[i] = c.axis[i];
    for (int i = 0; i < 10; ++i) {
      c.axisDelta[i] = c.axis[i] - c.axisReference[i];
      c.axisTravel[i] += c.axisDelta[i];
      c.axisReference[i] = c.axis[i];
    }
  }
  c.touchpadTouchedBefore = c.touchpadTouched;
}

void VREngine2::ProcessDeviceEvent(int type, unsigned device) {
  switch (type) {
    case oxu::kVREventDeviceActivated:
      SetupDeviceModel(static_cast<int>(device));
      LogPrintf("Device %u attached. Setting up render model.\n", device);
      break;
    case oxu::kVREventDeviceDeactivated:
      LogPrintf("Device %u detached.\n", device);
      break;
    case oxu::kVREventDeviceUpdated:
      LogPrintf("Device %u updated.\n", device);
      break;
    default:
      break;
  }
}

Matrix4 VREngine2::EyeProjection(int eye) {
  if (eye == 0) return projectionLeft;
  if (eye == 1) return projectionRight;
  return Matrix4();
}

// The products are evaluated left to right, as written.
Matrix4 VREngine2::EyeView(int eye) {
  if (eye != 0 && eye != 1) return Matrix4();
  const Matrix4& headToEye = eye == 0 ? headToEyeLeft : headToEyeRight;
  return headToEye * hmdPose;
}

Matrix4 VREngine2::EyeViewAt(int eye, Vector3 position, float turnDegrees, float scale, float pitchDegrees) {
  if (eye != 0 && eye != 1) return Matrix4();
  const Matrix4& headToEye = eye == 0 ? headToEyeLeft : headToEyeRight;
  return headToEye * hmdPose * Placement(position, turnDegrees, scale, pitchDegrees);
}

Matrix4 VREngine2::EyeViewProjection(int eye, Vector3 position, float turnDegrees, float scale,
                                     float pitchDegrees) {
  if (eye != 0 && eye != 1) return Matrix4();
  const Matrix4& projection = eye == 0 ? projectionLeft : projectionRight;
  const Matrix4& headToEye = eye == 0 ? headToEyeLeft : headToEyeRight;
  return projection * headToEye * hmdPose * Placement(position, turnDegrees, scale, pitchDegrees);
}

void VREngine2::SetUpEyeMatrices() {
  projectionLeft = RuntimeEyeProjection(0);
  projectionRight = RuntimeEyeProjection(1);
  headToEyeLeft = RuntimeHeadToEye(0);
  headToEyeRight = RuntimeHeadToEye(1);
}

Matrix4 VREngine2::RuntimeEyeProjection(int eye) {
  if (!vrSystem) return Matrix4();
  float p[4][4];
  vrSystem->GetProjectionMatrix(eye, nearClip, farClip, p);
  // Row-major from the runtime; element (r, c) goes to 4c + r.
  Matrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[4 * c + r] = p[r][c];
  return m;
}

Matrix4 VREngine2::RuntimeHeadToEye(int eye) {
  if (!vrSystem) return Matrix4();
  float e[3][4];
  vrSystem->GetEyeToHeadTransform(eye, e);
  Matrix4 m = PoseToMatrix4(e);
  m.Invert();
  return m;
}

std::string VREngine2::DeviceString(int device, int property) {
  if (!vrSystem) return std::string();
  const uint32_t length = vrSystem->GetStringTrackedDeviceProperty(device, property, nullptr, 0);
  if (length == 0) return std::string();
  std::vector<char> buffer(length + 1, '\0');
  vrSystem->GetStringTrackedDeviceProperty(device, property, buffer.data(), length);
  return std::string(buffer.data());
}

Matrix4 PoseToMatrix4(const float pose[3][4]) {
  Matrix4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m[4 * c + r] = pose[r][c];
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
  return m;
}
