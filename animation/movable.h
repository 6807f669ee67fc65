// movable: the base of every positioned object of the character-animation model (body, rigid,
// objloader, camera, light). It carries a uniform scale, a local and a world transform, a name, two
// selection flags and an axis-aligned box in local and in world space with its eight corners.
//
// The transforms are the column-major Matrix4 of math/Matrix4.h (element 4 x column + row,
// translation in elements 12, 13, 14; a product a x b applies b first). A new object's localMatrix is
// the identity with element [10] = -1 (the z axis mirrored) and its worldMatrix is all zero.
//
// Box corner order (min and max per axis of the box):
//   0 (min, min, min)  1 (min, min, max)  2 (min, max, max)  3 (min, max, min)
//   4 (max, min, min)  5 (max, min, max)  6 (max, max, max)  7 (max, max, min)
// so corners i and i + 4 differ only in x.
//
// Objects are made with new by their owners and destroyed through the virtual destructor. The draw
// operations use fixed-function OpenGL and run on the render thread; the rest is plain CPU work.
#pragma once
#include <string>

#include "math/Matrix4.h"

class movable {
 public:
  float scale = 0.0f;
  Matrix3 scaleMatrix = Matrix3::Zero();         // rescaled with the scale by SetScale
  Matrix3 scaleMatrixInverse = Matrix3::Zero();  // its inverse, recomputed by SetScale
  Matrix4 localMatrix;
  Matrix4 worldMatrix;  // the transform of the world box; Move copies localMatrix into it
  float scaleWeight = 0.0f;  // when not 0, SetScale also rescales scaleMatrix
  std::string name;
  bool selected = false;     // the figure and part draws draw the boxes
  bool highlighted = false;  // picks the box colours
  Vector3 localCenter;
  Vector3 localHalfSize;
  Vector3 localCorners[8];
  Vector3 previousWorldCenter;  // worldCenter before the last UpdateWorldBox
  Vector3 worldCenter;
  Vector3 worldHalfSize;
  Vector3 worldCorners[8];

  movable();
  explicit movable(const std::string& objectName);
  virtual ~movable() = default;

  virtual void Draw() {}
  virtual void Update() {}
  virtual void ComputeBounds() {}

  // Render thread: the twelve edges of worldCorners in (0.7, 0.3, 0.4) when highlighted, else
  // (0.4, 0.3, 0.7), inside a matrix push and pop; leaves lighting enabled.
  void DrawWorldBox() const;
  // Render thread: the twelve edges of localCorners in (0.9, 0.3, 0.2) when highlighted, else
  // (0.2, 0.4, 0.2), in the current transform; leaves lighting enabled.
  void DrawLocalBox() const;
  // The world box from localCorners moved by worldMatrix.
  void UpdateWorldBox();
  // localMatrix to the mirrored identity; both flags cleared.
  void ResetTransform();
  // localMatrix to the mirrored identity and the name set; the flags stay.
  void Reset(const std::string& objectName);
  // Rotations in eighths of a degree (truncated toward zero to whole degrees): RotateX(-(rx / 8)),
  // RotateY(-(ry / 8)), RotateZ(rz / 8), each skipped for a zero argument, then a translation in the
  // turned frame; worldMatrix := localMatrix.
  void Move(int rx, int ry, int rz, float tx, float ty, float tz);
  movable& CopyLocalMatrix(const movable& other);
  // scale := s. When scaleWeight is not 0, scaleMatrix is rescaled by s / (old scale) first and its
  // inverse recomputed; an old scale of 0 has no ratio, so the matrix becomes s times the identity,
  // and a matrix that cannot be inverted leaves the inverse zero.
  void SetScale(float s);

  // The identity with element [10] = -1.
  static Matrix4 MirroredIdentity();
  // The eight corners of the box [min, max] in the corner order above.
  static void BoxCorners(const Vector3& min, const Vector3& max, Vector3 corners[8]);
};
