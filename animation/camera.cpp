/*
 * Turns integer rotation steps and a translation into the camera's frame, which LookAt hands to
 * OpenGL. Free mode delegates to the base, first-person mode rebuilds localMatrix from the stored
 * angles, and orbit mode turns the existing frame and then replaces its translation. LookAt reads
 * localMatrix directly, so it also sees changes made without Move.
 */
#include "animation/camera.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Console.h"

namespace {

constexpr double kFullTurn = 6.283186;
constexpr float kRightAngle = 1.5707965f;

// The integer division drops parts of a degree before the conversion: 20 eighths give 2 degrees,
// about 0.0349 radians, and 7 give nothing.
float AddAngle(float angle, int eighths, int sign) {
  const float whole = static_cast<float>(sign * (eighths / 8));
  const float step = static_cast<float>(static_cast<double>(whole) * 3.141593 / 180.0);
  return angle + step;
}

}  // namespace

camera::camera() {
  for (Matrix4& view : storedViews) view.SetZero();
  orientation.SetZero();
  Init();
}

camera::camera(const std::string& cameraName, int cameraMode) : camera() {
  name = cameraName;
  mode = cameraMode;
  oxu::ConsoleLine() << mode;
}

void camera::Init() {
  distance = 10.0f;
  orientation = MirroredIdentity();
  orientation.RotateY(180);
  for (Matrix4& view : storedViews) view = MirroredIdentity();
  angles = Vector3();
}

void camera::LookAt() const {
  const Matrix4& m = localMatrix;
  gluLookAt(m[12], m[13], m[14], m[12] + m[8], m[13] + m[9], m[14] + m[10], m[4], m[5], m[6]);
}

float camera::WrapYaw(float yaw) {
  // Without this test a NaN or infinity would come out as NaN and stay in the accumulated yaw.
  if (!std::isfinite(yaw)) return 0.0f;
  double wrapped = yaw;
  // A few turns step exactly as the rule says; beyond that the steps would take too long (or, past
  // float precision, never end).
  if (std::fabs(wrapped) > 64.0 * kFullTurn) wrapped = std::fmod(wrapped, kFullTurn);
  float result = static_cast<float>(wrapped);
  while (result > kFullTurn) result = static_cast<float>(result - kFullTurn);
  while (result < 0.0f) result = static_cast<float>(result + kFullTurn);
  return result;
}

void camera::Move(int rx, int ry, int rz, float tx, float ty, float tz) {
  if (mode == 0) {
    movable::Move(rx, ry, rz, tx, ty, tz);
    return;
  }
  if (mode == 1) {
    angles.x = std::clamp(AddAngle(angles.x, rx, -1), -kRightAngle, kRightAngle);
    angles.y = WrapYaw(AddAngle(angles.y, ry, -1));
    angles.z = std::clamp(AddAngle(angles.z, rz, 1), -kRightAngle, kRightAngle);
    const Vector3 eye(localMatrix[12], localMatrix[13], localMatrix[14]);
    localMatrix = MirroredIdentity();
    localMatrix[12] = eye.x;
    localMatrix[13] = eye.y;
    localMatrix[14] = eye.z;
    // Yaw goes in before the translation, pitch and roll after it, so looking up or down does not
    // tilt the direction of travel.
    localMatrix.RotateY(angles.y);
    localMatrix.Translate(tx, ty, tz);
    localMatrix.RotateX(angles.x);
    localMatrix.RotateZ(angles.z);
  } else if (mode == 2) {
    // Doubled in 64 bits: twice the largest int does not fit in one.
    const auto orbitDegrees = [](int eighths, int factor) { return static_cast<int>(int64_t{eighths} * factor / 8); };
    if (rx != 0) localMatrix.RotateX(orbitDegrees(rx, -2));
    if (ry != 0) localMatrix.RotateY(orbitDegrees(ry, -2));
    if (rz != 0) localMatrix.RotateZ(orbitDegrees(rz, 2));
    // Moving the translation to the target discards the old eye; the step back then follows the
    // turned z axis. In the start frame with the target at the origin, distance 10 and tz 3 give
    // distance 7 and an eye at (0, 0, 7).
    localMatrix[12] = orbitTarget.x;
    localMatrix[13] = orbitTarget.y;
    localMatrix[14] = orbitTarget.z;
    distance = distance - tz;
    localMatrix.Translate(0.0f, 0.0f, -distance);
  }
  worldMatrix = localMatrix;
}
