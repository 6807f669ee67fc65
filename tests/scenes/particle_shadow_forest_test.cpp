// The forest scene's pure rules: the camera rows and where they hand over, the clock's slow stretch,
// the shake's strength, the herd's depth and its walk-cycle groups.
#include <gtest/gtest.h>

#include "scenes/Part_ParticleShadowForest.h"

namespace {

using Forest = Part_ParticleShadowForest;

void ExpectVector(const TVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

}  // namespace

TEST(ForestCamera, EachRowHoldsItsWindowAndHandsOverAtItsEdge) {
  struct Case {
    float t;
    TVector eye, target;
  };
  const Case cases[] = {
      {0.0f, {0.2f, 0.5f, 13.0f}, {0.2f, 0.0f, 0.0f}},
      {14.99f, {1.699f, 0.7998f, 10.9014f}, {0.2f, 0.2998f, 0.0f}},
      // The second row: the eye jumps to the centre line; the target starts rising from 0.
      {15.0f, {0.0f, 2.0f, 8.0f}, {0.0f, 0.0f, 0.0f}},
      {17.5f, {0.0f, 2.0f, 10.0f}, {0.0f, 0.040002f, 0.0f}},
      // The third row: a sideways track at a fixed distance.
      {18.0f, {-1.9f, 1.0f, 7.8f}, {-1.9f, 1.0f, 0.0f}},
      {21.0f, {-1.0f, 1.0f, 7.8f}, {-1.0f, 1.0f, 0.0f}},
      // The fourth row from 23 s: the eye pulls back along the centre line; the target's rise ends at 25 s.
      {23.0f, {0.0f, 2.0f, 11.4f}, {0.0f, 1.945786f, 0.0f}},
      {29.85f, {0.0f, 2.0f, 19.62f}, {0.0f, 2.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.t);
    const Forest::Camera camera = Forest::CameraAt(c.t);
    ExpectVector(camera.eye, c.eye.x, c.eye.y, c.eye.z);
    ExpectVector(camera.target, c.target.x, c.target.y, c.target.z);
  }
}

TEST(ForestClock, StretchesFrom15To21AndShakesHarderFrom23) {
  struct Case {
    float t, scale, shake;
  };
  const Case cases[] = {
      {14.999f, 1.0f, 1.3572e-4f}, {15.0f, 0.75f, 1.3572e-4f}, {20.999f, 0.75f, 1.3572e-4f},
      {21.0f, 1.0f, 1.3572e-4f},   {22.999f, 1.0f, 1.3572e-4f}, {23.0f, 1.0f, 2.0358e-3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.t);
    EXPECT_EQ(Forest::ClockScale(c.t), c.scale);
    EXPECT_EQ(Forest::ShakeStrength(c.t), c.shake);
  }
}

TEST(ForestHerd, DepthJumpsTwelveUnitsAt15) {
  EXPECT_NEAR(Forest::HerdDepth(0.0f), -38.9f, 1e-4f);
  EXPECT_NEAR(Forest::HerdDepth(14.999f), 0.9f * 14.999f - 38.9f, 1e-4f);
  EXPECT_NEAR(Forest::HerdDepth(15.0f) - (0.9f * 15.0f - 38.9f), 12.0f, 1e-4f);
}

TEST(ForestHerd, AnimalsStepBackThroughTheWalkCycleFortyTimesASecond) {
  struct Case {
    float phase;
    int group;
  };
  // 10000 = 344 x 29 + 24; each 1/40 of phase one group back, wrapping from 0 to 28.
  const Case cases[] = {{0.0f, 24}, {0.025f, 23}, {0.6f, 0}, {0.625f, 28}, {250.0f, 0}, {10.6f, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase);
    const int group = Forest::HerdGroup(c.phase);
    EXPECT_EQ(group, c.group);
    EXPECT_GE(group, 0);
    EXPECT_LT(group, Forest::kWalkFrames);
  }
}
