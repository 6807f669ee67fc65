/*
 * Keeps an object's transform and boxes, and draws the boxes as lines. Move changes localMatrix
 * and copies it to worldMatrix; UpdateWorldBox then carries the local corners through worldMatrix
 * into a new world box. The local corners must be filled beforehand, and a change to localMatrix
 * alone does not reach the world box.
 */
#include "animation/movable.h"

#include <GL/glew.h>

namespace {

// Relies on the BoxCorners order: each group of four runs round a face, so the line loops follow
// edges and not diagonals.
void DrawBoxEdges(const Vector3 corners[8]) {
  for (int i = 0; i < 4; ++i) {
    glBegin(GL_LINES);
    glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    glVertex3f(corners[i + 4].x, corners[i + 4].y, corners[i + 4].z);
    glEnd();
  }
  for (int face = 0; face < 2; ++face) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) glVertex3f(corners[4 * face + i].x, corners[4 * face + i].y, corners[4 * face + i].z);
    glEnd();
  }
}

// Lighting off, the colour, the edges, lighting on again.
void DrawUnlitBox(const Vector3 corners[8], const float colour[3]) {
  glDisable(GL_LIGHTING);
  glColor3fv(colour);
  DrawBoxEdges(corners);
  glEnable(GL_LIGHTING);
}

}  // namespace

Matrix4 movable::MirroredIdentity() {
  Matrix4 m;
  m[10] = -1.0f;
  return m;
}

void movable::BoxCorners(const Vector3& min, const Vector3& max, Vector3 corners[8]) {
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? min.x : max.x;
    corners[4 * side + 0] = Vector3(x, min.y, min.z);
    corners[4 * side + 1] = Vector3(x, min.y, max.z);
    corners[4 * side + 2] = Vector3(x, max.y, max.z);
    corners[4 * side + 3] = Vector3(x, max.y, min.z);
  }
}

movable::movable() : movable(std::string()) {}

movable::movable(const std::string& objectName) : localMatrix(MirroredIdentity()), name(objectName) {
  worldMatrix.SetZero();
}

void movable::DrawWorldBox() const {
  static constexpr float kHighlighted[3] = {0.7f, 0.3f, 0.4f}, kPlain[3] = {0.4f, 0.3f, 0.7f};
  glPushMatrix();
  DrawUnlitBox(worldCorners, highlighted ? kHighlighted : kPlain);
  glPopMatrix();
}

void movable::DrawLocalBox() const {
  static constexpr float kHighlighted[3] = {0.9f, 0.3f, 0.2f}, kPlain[3] = {0.2f, 0.4f, 0.2f};
  DrawUnlitBox(localCorners, highlighted ? kHighlighted : kPlain);
}

void movable::UpdateWorldBox() {
  previousWorldCenter = worldCenter;
  Vector3 moved[8];
  for (int i = 0; i < 8; ++i) moved[i] = worldMatrix.TransformPoint(localCorners[i]);
  // The box is refitted to the axes around the turned corners, so it can grow: a cube of half size
  // 1 turned 45 degrees about y gets half sizes of about 1.414 in x and z.
  Vector3 min = moved[0], max = moved[0];
  for (int i = 1; i < 8; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      if (moved[i][axis] > max[axis]) max[axis] = moved[i][axis];
      if (moved[i][axis] < min[axis]) min[axis] = moved[i][axis];
    }
  }
  worldCenter = (min + max) / 2.0f;
  worldHalfSize = max - worldCenter;
  BoxCorners(min, max, worldCorners);
}

void movable::ResetTransform() {
  localMatrix = MirroredIdentity();
  selected = false;
  highlighted = false;
}

void movable::Reset(const std::string& objectName) {
  localMatrix = MirroredIdentity();
  name = objectName;
}

void movable::Move(int rx, int ry, int rz, float tx, float ty, float tz) {
  // A remainder under 8 is dropped, not carried to the next call: rx = 15 turns by -1 degree, rx =
  // 7 by none.
  if (rx != 0) localMatrix.RotateX(-(rx / 8));
  if (ry != 0) localMatrix.RotateY(-(ry / 8));
  if (rz != 0) localMatrix.RotateZ(rz / 8);
  localMatrix.Translate(tx, ty, tz);
  worldMatrix = localMatrix;
}

movable& movable::CopyLocalMatrix(const movable& other) {
  localMatrix = other.localMatrix;
  return *this;
}

void movable::SetScale(float s) {
  if (scaleWeight != 0.0f) {
    if (scale != 0.0f) {
      // The ratio needs the old scale, so scale is assigned last. Going from 2 to 3 multiplies the
      // matrix by 1.5. A scale of 0 wipes the matrix, and the next call has to start again from
      // the identity.
      scaleMatrix = (scaleMatrix * s) / scale;
    } else {
      scaleMatrix = Matrix3() * s;
    }
    if (scaleMatrix.Determinant() != 0.0f) {
      scaleMatrixInverse = scaleMatrix.Inverse();
    } else {
      scaleMatrixInverse = Matrix3::Zero();
    }
  }
  scale = s;
}
