// The lidar start scene's pure rules at the times its script changes: the camera's shots, the clock
// the point program sees, and the shake's scale.
#include <gtest/gtest.h>

#include "scenes/Part_LidarAOStart.h"

namespace {

TEST(LidarStartCamera, EachShotTakesOverInItsWindow) {
  struct Case {
    float t;
    TVector eye;
    TVector aim;
  } cases[] = {
      {7.99f, {0.4f * 7.99f + 22, 0, 0}, {0, -0.5f, 0}},
      {8.0f, {0.4f * 2 + 4.3f, 0.6f, 1.3f}, {0.8f, -0.2f, 2.1f}},
      {10.0f, {0.4f * 4 + 4.3f, 0.6f, 1.3f}, {1.6f, -0.2f, 2.1f}},
      {13.0f, {0.4f * 13 + 22, 0, 0}, {0, -0.5f, 0}},
      {21.0f, {10.1f, 1.9f, -6.3f}, {0.4f, 0.1f, -5.5f}},
      {23.5f, {10.1f + 1.4f * 2.5f, 1.9f, 0.2f * 2.5f - 6.3f}, {0.4f, 0.1f, -5.5f - 0.2f * 2.5f}},
      {24.0f, {0.4f * 24 + 22, 0, 0}, {0, -0.5f, 0}},
      {26.0f, {14.1f, 1.9f, 10.6f}, {0.4f, 0.9f, -4.6f}},
      {27.5f, {14.1f - 1.8f, 1.9f, 10.6f}, {0.4f, 0.9f, -4.6f}},
      {28.0f, {0.4f * 28 + 22, 0, 0}, {0, -0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Part_LidarAOStart::CameraPose pose = Part_LidarAOStart::CameraAt(c.t);
    EXPECT_NEAR(pose.eye.x, c.eye.x, 1e-4);
    EXPECT_NEAR(pose.eye.z, c.eye.z, 1e-4);
    EXPECT_NEAR(pose.aim.x, c.aim.x, 1e-4);
    EXPECT_NEAR(pose.aim.y, c.aim.y, 1e-4);
    EXPECT_NEAR(pose.aim.z, c.aim.z, 1e-4);
    // The track's height rises after 23 s; the shots keep their own.
    if (c.eye.y != 0) {
      EXPECT_NEAR(pose.eye.y, c.eye.y, 1e-4);
    }
  }
  // The rise: eased in from 23 s, 2.2 units over the following seconds.
  EXPECT_LT(Part_LidarAOStart::CameraAt(20.0f).eye.y, Part_LidarAOStart::CameraAt(28.5f).eye.y);
}

TEST(LidarStartCamera, TheProgramClockFollowsTheWheelThenDropsAtThirteenAndTwentyFour) {
  struct Case {
    float t, wheel, expected;
  } cases[] = {{7.5f, 0.6f, 7.5f},    {8.0f, 0.6f, 7.4f},   {12.5f, -0.4f, 12.9f}, {13.0f, 0.6f, 8.0f},
               {24.0f, 0.6f, 19.0f},  {24.5f, 0.6f, 15.5f}, {30.0f, 0.0f, 21.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(Part_LidarAOStart::ShaderTime(c.t, c.wheel), c.expected, 1e-5) << c.t;
}

TEST(LidarStartCamera, TheShakeGrowsEightfoldAtThirteen) {
  EXPECT_NEAR(Part_LidarAOStart::ShakeScale(13.0f) / Part_LidarAOStart::ShakeScale(12.99f), 8.0, 1e-9);
  EXPECT_EQ(Part_LidarAOStart::ShakeScale(0.0f), Part_LidarAOStart::ShakeScale(12.99f));
}

}  // namespace
