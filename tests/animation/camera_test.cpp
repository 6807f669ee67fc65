/*
 * Drives the camera through its modes by setting mode and angles, calling Move and reading
 * localMatrix. Mode 0 moves like a plain movable, mode 1 keeps clamped and wrapped angles, mode 2
 * orbits at a distance, and another number leaves the frame alone. The expected matrices start
 * from the identity with -1 in element 10 and repeat the turns and translations in order. The last
 * test needs a GL context and checks the modelview that LookAt produces.
 */
#include "animation/camera.h"

#include <gtest/gtest.h>


#include <cmath>
#include <limits>

#include "tests/support/GLTestContext.h"

TEST(CameraTest, InitialisedCameraOrbitsTenUnitsOut) {
  camera view;
  EXPECT_EQ(view.distance, 10.0f);
  EXPECT_EQ(view.mode, 0);
  EXPECT_EQ(view.angles, Vector3());
  Matrix4 stored;
  // Element 10 is the z scale, so this is the mirrored start frame. The orientation is the same
  // frame turned half round about y, which is why the turn is added after the loop.
  stored[10] = -1.0f;
  for (const Matrix4& m : view.storedViews) EXPECT_EQ(m, stored);
  stored.RotateY(180);
  EXPECT_EQ(view.orientation, stored);
}

TEST(CameraTest, ModeConstructorWritesTheModeOnItsOwnLine) {
  // The constructor itself prints the mode, so the capture has to begin before the object exists.
  testing::internal::CaptureStdout();
  camera view("eye", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n");
  EXPECT_EQ(view.name, "eye");
  EXPECT_EQ(view.mode, 2);
}

TEST(CameraTest, FreeModeMovesLikeAnyMovable) {
  camera view;
  movable reference;
  view.Move(-80, 24, 9, 1, 2, 3);
  reference.Move(-80, 24, 9, 1, 2, 3);
  EXPECT_EQ(view.localMatrix, reference.localMatrix);
  EXPECT_EQ(view.worldMatrix, view.localMatrix);
}

// Angles are kept in radians while the input counts eighths of a degree, with pitch and yaw
// negated. A pitch input of -800 is +100 degrees, which is cut to a quarter turn; a yaw input of
// -80 adds 10 degrees.
TEST(CameraTest, FirstPersonAnglesClampAndWrap) {
  struct Case {
    Vector3 start;
    int rx, ry, rz;
    Vector3 expected;
  };
  // Built from the same rounded pi as the expected limits: 1.5707965 is half of 3.141593 and
  // 6.283186 is twice it.
  const float k = static_cast<float>(3.141593 / 180.0);
  const Case cases[] = {
      {{0, 1, 0}, -800, 0, 0, {1.5707965f, 1, 0}},           // +100 degrees of pitch, clamped
      {{0, 1, 0}, 0, 0, 8000, {0, 1, 1.5707965f}},           // roll clamped the same way
      {{0, -0.1f, 0}, 0, 0, 0, {0, static_cast<float>(-0.1f + 6.283186), 0}},
      {{0, 6.283186f, 0}, 0, 0, 0, {0, 6.283186f, 0}},       // equal to the turn as a float: kept
      {{0.2f, 0.3f, 0.1f}, 7, -7, 7, {0.2f, 0.3f, 0.1f}},    // under a degree: nothing
      {{0, 1, 0}, 0, -80, 0, {0, 1 + 10 * k, 0}},
  };
  for (const Case& c : cases) {
    camera view("", 1);
    view.angles = c.start;
    // Output during Move is captured and dropped; the test is about the angles.
    testing::internal::CaptureStdout();
    view.Move(c.rx, c.ry, c.rz, 0, 0, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(view.angles.x, c.expected.x);
    EXPECT_NEAR(view.angles.y, c.expected.y, 1e-6f);
    EXPECT_FLOAT_EQ(view.angles.z, c.expected.z);
  }
}

// Adding or subtracting one turn leaves 1e30 unchanged as a float, so wrapping by repeated steps
// would never finish. Infinity and NaN must come out in range too, since NaN fails both
// comparisons.
TEST(CameraTest, YawWrapEndsForAnyAngle) {
  const float huge[] = {1e30f, -1e30f, 3e9f, -7e6f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()};
  for (float yaw : huge) {
    const float wrapped = camera::WrapYaw(yaw);
    EXPECT_GE(wrapped, 0.0f) << yaw;
    EXPECT_LE(wrapped, 6.2831860f) << yaw;
  }
  EXPECT_FLOAT_EQ(camera::WrapYaw(7.0f), static_cast<float>(7.0f - 6.283186));
  // Three turns are needed: -13 + 18.849558 = 5.849558.
  EXPECT_NEAR(camera::WrapYaw(-13.0f), -13.0 + 3 * 6.283186, 1e-5);
}

TEST(CameraTest, FirstPersonMovesAlongTheYawOnly) {
  camera view("", 1);
  view.angles = Vector3(0.5f, 0, 0);  // pitched, not turned
  testing::internal::CaptureStdout();
  view.Move(0, 0, 0, 0, 0, 2);
  testing::internal::GetCapturedStdout();
  // The mirrored start frame points +z translation toward -z; the pitch does not tilt it.
  EXPECT_NEAR(view.localMatrix[12], 0, 1e-6f);
  // If the pitch of 0.5 radians tilted the movement, y would be about 0.96 away from zero and z
  // would fall short of 2.
  EXPECT_NEAR(view.localMatrix[13], 0, 1e-6f);
  EXPECT_NEAR(view.localMatrix[14], -2, 1e-6f);
}

// In this mode the z input shortens the distance, 10 - 2 = 8, and the x and y inputs are ignored.
// The eye ends at +8 because a translation of -8 runs through the mirrored z axis.
TEST(CameraTest, OrbitKeepsTheEyeBehindTheTarget) {
  camera view("", 2);
  testing::internal::CaptureStdout();
  view.Move(0, 0, 0, 5, 5, 2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(view.distance, 8.0f);
  EXPECT_EQ(view.localMatrix[12], 0.0f);
  EXPECT_EQ(view.localMatrix[13], 0.0f);
  EXPECT_EQ(view.localMatrix[14], 8.0f);

  struct Case {
    int rx;
    int degrees;  // of RotateX, 0 for none
  };
  // Here four units make a degree, truncated and negated: 4 gives -1, 3 gives none and -12 gives
  // 3.
  for (const Case& c : {Case{4, -1}, Case{3, 0}, Case{-12, 3}}) {
    camera turned("", 2);
    testing::internal::CaptureStdout();
    turned.Move(c.rx, 0, 0, 0, 0, 0);
    testing::internal::GetCapturedStdout();
    Matrix4 expected;
    expected[10] = -1.0f;
    if (c.degrees != 0) expected.RotateX(c.degrees);
    // Translating after the turn moves the eye along the turned axis, which keeps it on a sphere
    // of radius 10 around the target.
    expected.Translate(0, 0, -10);
    EXPECT_EQ(turned.localMatrix, expected) << c.rx;
  }
  camera extreme("", 2);
  // The smallest int has no positive counterpart, so negating it undivided would overflow.
  extreme.Move(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, 0, 0, 0);
  for (float value : extreme.localMatrix.m) EXPECT_TRUE(std::isfinite(value));
}

TEST(CameraTest, OtherModesOnlyCopyTheFrame) {
  camera view;
  view.mode = 7;
  view.Move(80, 80, 80, 1, 1, 1);
  Matrix4 start;
  start[10] = -1.0f;
  EXPECT_EQ(view.localMatrix, start);
  EXPECT_EQ(view.worldMatrix, start);
}

// A separate suite name is needed because googletest doesn't allow TEST and TEST_F in one suite.
class CameraGLTest : public oxu::test::GLTest {};

TEST_F(CameraGLTest, LookAtPutsTheEyeAtTheOriginLookingDownZ) {
  glMatrixMode(GL_MODELVIEW);
  struct Case {
    float eye[3];
    int ry;  // free-mode turn in eighths of a degree before the look
  };
  for (const Case& c : {Case{{0, 0, 0}, 0}, Case{{1, 2, 3}, 0}, Case{{-4, 0, 2}, 720}, Case{{0, 5, 0}, -360}}) {
    camera view;
    view.Move(0, c.ry, 0, 0, 0, 0);
    // The position is written straight into the matrix after the turn, so the eye stands exactly
    // where the case says.
    view.localMatrix[12] = c.eye[0];
    view.localMatrix[13] = c.eye[1];
    view.localMatrix[14] = c.eye[2];
    // LookAt is measured from an identity modelview, so what is read back is its own contribution.
    glLoadIdentity();
    view.LookAt();
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    Matrix4 modelview;
    // Both sides store columns first, so the elements are copied without transposing.
    for (int i = 0; i < 16; ++i) modelview[i] = gl[i];
    const Matrix4& m = view.localMatrix;
    // Columns 2 and 1 are the viewing and up directions. One unit ahead must land at z = -1, since
    // GL looks down its negative z axis.
    const Vector3 eye(m[12], m[13], m[14]), forward(m[8], m[9], m[10]), up(m[4], m[5], m[6]);
    const Vector3 seenEye = modelview.TransformPoint(eye);
    const Vector3 seenAhead = modelview.TransformPoint(eye + forward);
    const Vector3 seenAbove = modelview.TransformPoint(eye + up);
    EXPECT_NEAR(seenEye.Length(), 0.0f, 1e-5f) << c.ry;
    EXPECT_NEAR(seenAhead.z, -1.0f, 1e-5f) << c.ry;
    EXPECT_NEAR(seenAhead.x, 0.0f, 1e-5f) << c.ry;
    EXPECT_NEAR(seenAbove.y, 1.0f, 1e-5f) << c.ry;
  }
  glLoadIdentity();
  EXPECT_NO_GL_ERROR();
}
