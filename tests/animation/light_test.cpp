/*
 * Checks the light in two stages: its falloff as plain arithmetic, then its effect on GL state.
 * The constructor takes a tag, a GL light id, a range, an inner range and a factor, and keeps the
 * ranges squared so that Attenuation can work on squared distances. In a GL context the tests
 * follow a light from construction, which enables it, through Draw and ApplyAttenuated to the
 * destructor, which disables it.
 */
#include "animation/light.h"

#include <gtest/gtest.h>

#include "tests/support/GLTestContext.h"

TEST(LightTest, AttenuationFallsLinearlyInTheSquaredDistance) {
  const light lamp(0, 0x12345, 10, 2, 0.8f);  // not a light id: no GL call is made
  EXPECT_EQ(lamp.rangeSquared, 100.0f);
  EXPECT_EQ(lamp.innerRangeSquared, 4.0f);
  const std::pair<float, float> distances[] = {
      {0.0f, 0.8f}, {1.0f, 0.8f}, {6.0f, 8.0f / 15.0f}, {2.0f, 0.0f}, {10.0f, 0.0f}, {25.0f, 0.0f}, {9.0f, 19 * 0.8f / 96}};
  // The table lists plain distances, hence d * d. Distance 6 gives 0.8 x (100 - 36) / (100 - 4) =
  // 8/15.
  for (const auto& [d, factor] : distances) EXPECT_NEAR(lamp.Attenuation(d * d), factor, 1e-6f) << "distance " << d;

  // A range of 0 means no falloff, and the factor of 0.1 isn't applied either.
  const light unlimited(0, 0x12345, 0, 5, 0.1f);
  for (float s : {0.0f, 1.0f, 1e12f}) EXPECT_EQ(unlimited.Attenuation(s), 1.0f);
  const light inverted(0, 0x12345, 2, 5, 0.5f);  // inner range beyond the range
  // 9 is beyond the squared range of 4 but inside the squared inner range of 25, and the inner
  // range decides.
  EXPECT_EQ(inverted.Attenuation(9.0f), 0.5f);
  EXPECT_EQ(inverted.Attenuation(30.0f), 0.0f);
}

class LightGLTest : public oxu::test::GLTest {};

TEST_F(LightGLTest, ConstructedLightIsOnWithItsColoursAndTheDestructorTurnsItOff) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  {
    light lamp(7, GL_LIGHT2, 10, 2, 0.8f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    float diffuse[4];
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
    EXPECT_EQ(lamp.lightTag, 7u);
  }
  // The block above has ended, so the destructor has run.
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
  EXPECT_NO_GL_ERROR();
}

TEST_F(LightGLTest, DrawLeavesLightingOffAndPlacesTheLight) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  light lamp(0, GL_LIGHT1, 0, 0, 1);
  lamp.localMatrix[12] = 1;
  lamp.localMatrix[13] = 2;
  lamp.localMatrix[14] = 3;
  // Both starting states are tried, because Draw ends with lighting off instead of restoring what
  // it found.
  for (bool before : {true, false}) {
    if (before) {
      glEnable(GL_LIGHTING);
    } else {
      glDisable(GL_LIGHTING);
    }
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    lamp.Draw();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    // An unbalanced push or pop would change the depth and, over many frames, run the stack out.
    EXPECT_EQ(depthAfter, depth);
  }
  float position[4];
  glGetLightfv(GL_LIGHT1, GL_POSITION, position);  // in eye space; the modelview is the identity
  EXPECT_FLOAT_EQ(position[0], 1);
  EXPECT_FLOAT_EQ(position[2], 3);
  // A w of 1 makes the light positional; 0 would make it directional.
  EXPECT_FLOAT_EQ(position[3], 1);
  EXPECT_NO_GL_ERROR();
}

TEST_F(LightGLTest, ApplyAttenuatedScalesTheColoursButNotTheStoredOnes) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  light lamp(0, GL_LIGHT3, 10, 2, 0.8f);
  lamp.ApplyAttenuated(Vector3(0, 6, 0));  // s = 36: 8/15
  float ambient[4], specular[4];
  glGetLightfv(GL_LIGHT3, GL_AMBIENT, ambient);
  glGetLightfv(GL_LIGHT3, GL_SPECULAR, specular);
  EXPECT_NEAR(ambient[0], 0.3f * 8 / 15, 1e-6f);
  EXPECT_FLOAT_EQ(ambient[3], 1.0f) << "alpha is not attenuated";
  EXPECT_NEAR(specular[1], 0.3f * 8 / 15, 1e-6f);
  // The stored colour stays at 0.3, so the next call scales from the full value and not from the
  // already dimmed one.
  EXPECT_FLOAT_EQ(lamp.ambient[0], 0.3f);
  // 20 squared is 400, past the squared range of 100, so the light goes dark.
  lamp.ApplyAttenuated(Vector3(0, 20, 0));
  glGetLightfv(GL_LIGHT3, GL_AMBIENT, ambient);
  EXPECT_EQ(ambient[0], 0.0f);
  EXPECT_NO_GL_ERROR();
}

TEST_F(LightGLTest, IdsThatAreNotLightsTouchNoState) {
  // A light given another capability's number must not switch that capability off on its way out.
  const int ids[] = {0, GL_DEPTH_TEST, GL_BLEND, GL_LIGHT0 + 8, -1};
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // The inner block makes the destructor run before the checks. GL_LIGHT0 + 8 is the first number
  // after the eight lights that GL guarantees.
  for (int id : ids) {
    {
      light lamp(0, id, 5, 1, 1);
      lamp.Draw();
      lamp.ApplyAttenuated(Vector3(1, 0, 0));
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << id;
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << id;
    EXPECT_NO_GL_ERROR() << id;
  }
  { light unset; }
  EXPECT_NO_GL_ERROR();
  // Both capabilities are off by default in GL, so later tests find them as expected.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}
