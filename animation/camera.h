// camera: the viewpoint object of the object model, a movable whose localMatrix is the camera's
// frame (translation = eye, column 2 = viewing direction, column 1 = up). Move takes rotations in
// eighths of a degree and works in one of three modes:
//   0 free: as movable::Move;
//   1 first-person: angles (pitch x, yaw y, roll z, radians) accumulate; pitch and roll are clamped
//     to +-1.5707965, yaw wrapped into [0, 6.283186]; the frame is rebuilt from the eye and the
//     angles, the translation moving along the axes turned by the yaw alone;
//   2 orbit: rotations at twice the free rate, the eye put `distance` behind orbitTarget along the
//     camera's z axis, tz shortening the distance.
// Any other mode changes nothing but worldMatrix := localMatrix, which every mode ends with.
// With the start frame (identity, z mirrored) the camera sits at the origin, looks along -z, +y up.
// LookAt runs on the render thread (gluLookAt on the current matrix); the rest is CPU work.
#pragma once
#include <string>

#include "animation/movable.h"

class camera : public movable {
 public:
  float distance = 0.0f;  // orbit distance
  Matrix4 storedViews[20];
  Matrix4 orientation;
  Vector3 orbitTarget;
  Vector3 angles;  // first-person pitch, yaw, roll in radians
  int mode = 0;    // 0 free, 1 first-person, 2 orbit

  camera();
  // Writes the mode number on its own line.
  camera(const std::string& cameraName, int cameraMode);
  ~camera() override = default;

  // distance 10; orientation and every stored view the mirrored identity, orientation then turned
  // by RotateY(180); angles zero.
  void Init();
  // gluLookAt from the eye (elements 12, 13, 14) to eye + column 2 (8, 9, 10), up column 1 (4, 5, 6).
  void LookAt() const;
  void Move(int rx, int ry, int rz, float tx, float ty, float tz);
  void Draw() override {}
  void Update() override {}

  // The first-person yaw rule: above 6.283186 subtract it, below 0 add it, each step in double
  // precision; a yaw too far out for stepping is reduced by fmod first, one that is not finite is 0.
  static float WrapYaw(float yaw);
};
