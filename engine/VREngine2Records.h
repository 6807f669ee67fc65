// The records the renderer (VREngine2) keeps besides its own fields: one render target slot, the pose
// of one tracked device and the state of one controller.
//
// Matrices here are the column-major Matrix4 (OpenGL order: row r, column c at element 4c + r,
// translation in elements 12, 13, 14), multiplied with column vectors on the right.
#pragma once
#include <cstdint>

#include "math/Matrix4.h"
#include "render/TFrameBuffer.h"

// One of the renderer's six render targets: a 4-sample framebuffer with three colour outputs, depth,
// their resolved textures and the spare texture that receives a post pass.
struct RenderTargetSlot {
  TFrameBuffer framebuffer;
};

// The pose of one tracked device in the form the scenes use; also the renderer's head (camera) record.
// position is the pose's origin (elements 12-14), up its y axis (4-6), forward its negated z axis
// (minus 8-10), right its x axis (0-2).
struct DeviceRecord {
  int index = 0;
  float position[3] = {0, 0, 0};
  float up[3] = {0, 0, 0};
  float forward[3] = {0, 0, 0};
  float right[3] = {0, 0, 0};
  Matrix4 pose;  // device-to-tracking-space, identity until filled
};

// The state of one controller, kept per tracked-device index (0 to 9) by the renderer's poll.
// All zero when new.
struct ControllerState {
  float axisTravel[10] = {};     // per axis value (five axes, x then y), changes summed while touched
  float axisDelta[10] = {};      // change of each axis value at the last touched poll
  float axis[10] = {};           // current axis values
  float axisReference[10] = {};  // axis values of the previous touched poll
  uint64_t buttonsPressed = 0;
  uint8_t touchpadTouched = 0;
  uint8_t touchpadTouchedBefore = 0;
  int32_t toggleCount = 0;       // +1 per trigger press, -1 per grip press
  uint8_t touchpadPressed = 0;
  uint8_t gripLatch = 0;
  uint8_t triggerLatch = 0;
  uint8_t triggerPressed = 0;
  uint8_t menuPressed = 0;
};
