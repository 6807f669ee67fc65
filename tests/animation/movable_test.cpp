/*
 * Checks the transform, scale and bounding box that a movable carries. Move changes localMatrix
 * and copies it to worldMatrix; UpdateWorldBox then derives the world corners, centre and half
 * size from worldMatrix and the local corners, so the matrix has to be current before the box is
 * asked for. Expected matrices are built with the same operations in the same order, which allows
 * exact comparison. The last test draws both boxes in a GL context and looks at the state left
 * behind.
 */
#include "animation/movable.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/GLTestContext.h"

namespace {

// The start frame of a movable: the identity with the z axis reversed.
Matrix4 Mirrored() {
  Matrix4 m;
  m[10] = -1.0f;
  return m;
}

}  // namespace

TEST(MovableTest, NewObjectHasTheMirroredIdentityAndNothingElse) {
  movable object("crate");
  EXPECT_EQ(object.localMatrix, Mirrored());
  Matrix4 zero;
  zero.SetZero();
  // The world matrix holds zeros until something fills it, so a new object has no usable world
  // position before its first Move.
  EXPECT_EQ(object.worldMatrix, zero);
  EXPECT_EQ(object.name, "crate");
  EXPECT_FALSE(object.selected);
  EXPECT_FALSE(object.highlighted);
  EXPECT_EQ(object.scale, 0.0f);
  for (const Vector3& corner : object.localCorners) EXPECT_EQ(corner, Vector3());
  EXPECT_EQ(movable().name, "");
}

// Input is in eighths of a degree and the division drops the remainder toward zero. The x and y
// turns are negated, the z turn is not, so 16 about y gives -2 degrees while -15 about z gives -1.
TEST(MovableTest, MoveTurnsByWholeDegreesOfEighthsAndCopiesIntoTheWorldMatrix) {
  struct Case {
    int rx, ry, rz;
    char axis;     // the rotation expected, or 0 for none
    int degrees;
  };
  const Case cases[] = {
      {7, -7, 7, 0, 0},      // every quotient truncates to 0
      {-9, 0, 0, 'X', 1},    // -(-9 / 8) = 1
      {0, 0, -15, 'Z', -1},  // -15 / 8 = -1, not negated
      {0, 16, 0, 'Y', -2},
      {800, 0, 0, 'X', -100},
  };
  for (const Case& c : cases) {
    movable object;
    object.Move(c.rx, c.ry, c.rz, 1.0f, 2.0f, 3.0f);
    Matrix4 expected = Mirrored();
    if (c.axis == 'X') expected.RotateX(c.degrees);
    if (c.axis == 'Y') expected.RotateY(c.degrees);
    if (c.axis == 'Z') expected.RotateZ(c.degrees);
    // The translation comes after the turn and so runs along the turned axes; swapping the two
    // steps would give another position.
    expected.Translate(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(object.localMatrix, expected) << c.rx << " " << c.ry << " " << c.rz;
    EXPECT_EQ(object.worldMatrix, object.localMatrix);
  }
  movable mirrored;
  mirrored.Move(0, 0, 0, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(mirrored.localMatrix[14], -1.0f) << "translation in the mirrored frame";
}

// The two resets differ in what they spare: Reset takes a new name and leaves the flags,
// ResetTransform keeps the name and clears the flags. Both restore the start matrix.
TEST(MovableTest, ResetKeepsTheFlagsAndResetTransformKeepsTheName) {
  movable object("a");
  object.selected = object.highlighted = true;
  object.Move(80, 0, 0, 1, 1, 1);
  object.Reset("b");
  EXPECT_EQ(object.localMatrix, Mirrored());
  EXPECT_EQ(object.name, "b");
  EXPECT_TRUE(object.selected && object.highlighted);
  object.Move(80, 0, 0, 1, 1, 1);
  object.ResetTransform();
  EXPECT_EQ(object.localMatrix, Mirrored());
  EXPECT_EQ(object.name, "b");
  EXPECT_FALSE(object.selected || object.highlighted);

  movable other;
  other.localMatrix.Translate(4, 5, 6);
  // The call returns the object itself, so calls can be chained.
  EXPECT_EQ(&object.CopyLocalMatrix(other), &object);
  EXPECT_EQ(object.localMatrix, other.localMatrix);
}

TEST(MovableTest, SetScaleRescalesTheMatrixOnlyWithAWeight) {
  movable plain;
  // With no weight set, the number is stored but the scale matrix stays at zero.
  plain.SetScale(2.0f);
  EXPECT_EQ(plain.scale, 2.0f);
  EXPECT_EQ(plain.scaleMatrix, Matrix3::Zero());

  movable weighted;
  weighted.scaleWeight = 1.0f;
  weighted.SetScale(2.0f);  // from scale 0: no ratio, a fresh uniform scale
  EXPECT_EQ(weighted.scaleMatrix, Matrix3() * 2.0f);
  // Going from 2 to 6 multiplies the existing matrix by the ratio 3, which again gives a uniform
  // 6.
  weighted.SetScale(6.0f);
  EXPECT_EQ(weighted.scaleMatrix, Matrix3() * 6.0f);
  EXPECT_FLOAT_EQ(weighted.scaleMatrixInverse[4], 1.0f / 6.0f);
  // A scale of 0 has no inverse, so the inverse becomes zero instead of infinite.
  weighted.SetScale(0.0f);
  for (float value : weighted.scaleMatrix.m) EXPECT_TRUE(std::isfinite(value));
  for (float value : weighted.scaleMatrixInverse.m) EXPECT_EQ(value, 0.0f) << "no inverse of a zero scale";
  // Coming back from 0 there is no ratio to use, and dividing by the old scale would put
  // infinities or NaN into the matrix.
  weighted.SetScale(3.0f);
  for (float value : weighted.scaleMatrix.m) EXPECT_TRUE(std::isfinite(value));
}

TEST(MovableTest, WorldBoxFollowsTheWorldMatrix) {
  movable object;
  movable::BoxCorners(Vector3(0, 0, 0), Vector3(1, 1, 1), object.localCorners);
  // A recognisable old centre, to show that the update saves it as the previous one before
  // overwriting it.
  object.worldCenter = Vector3(9, 9, 9);
  object.worldMatrix = Matrix4();
  object.worldMatrix.Translate(1, 2, 3);
  object.UpdateWorldBox();
  EXPECT_EQ(object.previousWorldCenter, Vector3(9, 9, 9));
  // The unit cube moved by (1, 2, 3) spans (1, 2, 3) to (2, 3, 4), which gives this centre and a
  // half size of 0.5.
  EXPECT_EQ(object.worldCenter, Vector3(1.5f, 2.5f, 3.5f));
  EXPECT_EQ(object.worldHalfSize, Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(object.worldCorners[0], Vector3(1, 2, 3));
  EXPECT_EQ(object.worldCorners[6], Vector3(2, 3, 4));
  EXPECT_EQ(object.worldCorners[1], Vector3(1, 2, 4)) << "corner 1 is (min, min, max)";

  // A mirrored world matrix swaps which corner is smallest; the box stays ordered.
  object.worldMatrix = Mirrored();
  object.UpdateWorldBox();
  // The z range 0 to 1 becomes -1 to 0. Corner 0 must still be the minimum and corner 6 the
  // maximum, so the corners are sorted anew and not just transformed.
  EXPECT_EQ(object.worldCorners[0], Vector3(0, 0, -1));
  EXPECT_EQ(object.worldCorners[6], Vector3(1, 1, 0));
}

class MovableGLTest : public oxu::test::GLTest {};

TEST_F(MovableGLTest, BoxDrawsLeaveTheMatrixStackAndLightingOn) {
  movable object;
  movable::BoxCorners(Vector3(-1, -1, -1), Vector3(1, 1, 1), object.worldCorners);
  object.localCorners[6] = Vector3(1, 1, 1);
  // Lighting must be on afterwards from either starting state, so a caller that wants it off has
  // to switch it off again.
  for (bool lightingBefore : {false, true}) {
    if (lightingBefore) {
      glEnable(GL_LIGHTING);
    } else {
      glDisable(GL_LIGHTING);
    }
    glMatrixMode(GL_MODELVIEW);
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    // The flag follows the loop variable so that both box colours are covered: 0.7 when
    // highlighted, 0.4 when not.
    object.highlighted = lightingBefore;
    object.DrawWorldBox();
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], lightingBefore ? 0.7f : 0.4f);
    // Switched off again, so the next check sees what DrawLocalBox does and not what DrawWorldBox
    // left.
    glDisable(GL_LIGHTING);
    object.DrawLocalBox();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  }
  // Lighting is off by default in GL; this undoes what the draws leave on.
  glDisable(GL_LIGHTING);
  EXPECT_NO_GL_ERROR();
}
