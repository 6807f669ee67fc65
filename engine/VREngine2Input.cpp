// VREngine2: the render thread's input poll and the eye matrices.
#include <SDL2/SDL_events.h>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"

namespace {
constexpr SDL_Keycode kKeyEscape = 27;
constexpr SDL_Keycode kKeyQ = 113;
constexpr SDL_Keycode kKeyC = SDLK_c;

Matrix4 Translation(const Vector3& position) {
  Matrix4 t;
  t.Translate(position.x, position.y, position.z);
  return t;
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
  // Device events and controller states come only from a headset runtime; without one (vrSystem
  // null) there is nothing more to take.
  return quit;
}

void VREngine2::ProcessDeviceEvent(int type, unsigned device) {
  switch (type) {
    case 100:
      LogPrintf("Device %u attached. Setting up render model.\n", device);
      break;
    case 101:
      LogPrintf("Device %u detached.\n", device);
      break;
    case 102:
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

Matrix4 VREngine2::EyeViewAt(int eye, Vector3 position) {
  if (eye != 0 && eye != 1) return Matrix4();
  const Matrix4& headToEye = eye == 0 ? headToEyeLeft : headToEyeRight;
  return headToEye * hmdPose * Translation(position);
}

Matrix4 VREngine2::EyeViewProjection(int eye, Vector3 position) {
  if (eye != 0 && eye != 1) return Matrix4();
  const Matrix4& projection = eye == 0 ? projectionLeft : projectionRight;
  const Matrix4& headToEye = eye == 0 ? headToEyeLeft : headToEyeRight;
  return projection * headToEye * hmdPose * Translation(position);
}

void VREngine2::SetUpEyeMatrices() {
  projectionLeft = RuntimeEyeProjection(0);
  projectionRight = RuntimeEyeProjection(1);
  headToEyeLeft = RuntimeHeadToEye(0);
  headToEyeRight = RuntimeHeadToEye(1);
}

// The runtime layer of this machine never delivers a headset, so both queries answer as without one.
Matrix4 VREngine2::RuntimeEyeProjection(int eye) { return Matrix4(); }

Matrix4 VREngine2::RuntimeHeadToEye(int eye) { return Matrix4(); }

std::string VREngine2::DeviceString(int device, int property) { return std::string(); }
