// The lidar-tree scene's pure rules at the times its script changes (the camera's shots, the depth
// offset that carries the scan past the camera, the near town's share, the walker frames), the
// generated town cloud in the camera's view whenever the near town is drawn, and its wide projector on
// the GL context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "assets/TPointCloud.h"
#include "content/TownContent.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

namespace {

using Scene = Part_DEMOLidarTree;

TEST(LidarTreeCamera, EachOrbitTakesOverExactlyInItsWindow) {
  struct Case {
    float t;
    bool orbit;
    TVector eye;
    TVector target;
  } cases[] = {
      {11.99f, false, {0, 2, 0}, {0, 2, 10}},
      {12.0f, true, {22 * std::sin(-0.36f), 1, 22 * std::cos(-0.36f)}, {0, 5, 0}},
      {17.99f, true, {22 * std::sin(-0.5397f), 1, 22 * std::cos(-0.5397f)}, {0, 5, 0}},
      {18.0f, false, {0, 2, 0}, {0, 2, 10}},
      {24.0f, false, {0, 2, 0}, {0, 2, 10}},
      {24.5f, true, {32 * std::sin(-0.735f), 0.8f, 32 * std::cos(-0.735f) + 7}, {0, 5, 7}},
      {30.0f, false, {0, 2, 0}, {0, 2, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Scene::CameraPose pose = Scene::CameraAt(c.t);
    EXPECT_EQ(pose.holdsDepth, c.orbit);
    EXPECT_NEAR(pose.eye.x, c.eye.x, 1e-3);
    EXPECT_NEAR(pose.eye.y, c.eye.y, 1e-4);
    EXPECT_NEAR(pose.eye.z, c.eye.z, 1e-3);
    EXPECT_NEAR(pose.target.x, c.target.x, 1e-6);
    EXPECT_NEAR(pose.target.y, c.target.y, 1e-6);
    EXPECT_NEAR(pose.target.z, c.target.z, 1e-6);
  }
}

TEST(LidarTreeCamera, TheDescentComesDownFromHighBehindAndStopsAtElevenThirdsSeconds) {
  const Scene::CameraPose start = Scene::CameraAt(-10.0f);
  EXPECT_GT(start.eye.y, 40.0f);
  EXPECT_LT(start.eye.z, -30.0f);
  // The eye slides down the line y = 2 - 1.2 z.
  EXPECT_NEAR(start.eye.y, 2.0f - 1.2f * start.eye.z, 1e-3);
  float lastHeight = start.eye.y;
  for (float t = -9.5f; t < 3.6f; t += 0.5f) {
    const float height = Scene::CameraAt(t).eye.y;
    EXPECT_LT(height, lastHeight) << t;
    lastHeight = height;
  }
  const Scene::CameraPose settled = Scene::CameraAt(11.0f / 3.0f + 0.01f);
  EXPECT_NEAR(settled.eye.y, 2.0f, 1e-5);
  EXPECT_NEAR(settled.eye.z, 0.0f, 1e-5);
}

TEST(LidarTreeDepthOffset, TheScanComesBackAfterEachOrbitAndPassesTheCameraNearTheEnd) {
  struct Case {
    float t;
    double z;
  } cases[] = {
      {-10.0f, 108.5}, {0.0f, 76.5},  {11.99f, 38.132}, {12.0f, 10.0}, {17.99f, 10.0}, {18.0f, 18.9},
      {18.5f, 46.1},   {24.0f, 28.5}, {24.5f, 10.0},    {30.0f, 28.5}, {38.90625f, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Scene::DepthOffset(c.t), c.z, 1e-3) << c.t;
}

TEST(LidarTreeTown, TheNearTownGrowsInGoesAndComesBack) {
  struct Case {
    float t;
    float share;
  } cases[] = {{40.0f, 0.0f}, {54.0f, 0.0f}, {54.25f, 0.5f}, {54.5f, 1.0f}, {59.0f, 1.0f}, {59.5f, 0.5f},
               {60.0f, 0.0f}, {64.5f, 0.0f}, {65.0f, 0.5f},  {65.5f, 1.0f}, {95.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(Scene::TownShare(c.t), c.share, 1e-5) << c.t;
}

// The near town is the generated cloud as the town chain leaves it (centred on its box by the load),
// brought up to street size by the city program ("../shaders/DEMOLidarTree/v_Material1City.cpp"
// scales it 1000 times) and carried by T(0, 0, 0.6 z). Through the scene's camera (60 degrees, 16:9,
// near 0.1) the share drawn at each time the town is shown holds points in view, houses among them,
// also after the camera has passed the old town (64.6 s on).
TEST(LidarTreeTown, TheGeneratedTownStandsInViewWheneverItIsDrawn) {
  const oxu::test::TempDir dir;
  content::ContentOptions options = content::ContentOptions::Tiny(dir.Path().string());
  options.sceneFill = 0.1;
  std::filesystem::create_directories(dir.Path() / "newresources");
  std::filesystem::create_directories(dir.Path() / "c" / "temp");
  ASSERT_TRUE(content::MakeTownClouds(options));
  TPointCloud town;
  ASSERT_TRUE(town.Load(content::TownCloudFiles(options)[0]));
  constexpr float kStreetScale = 1000.0f;
  const float ground = town.bbMin.y * kStreetScale;
  const double halfHeight = std::tan(30.0 * 3.14159265358979 / 180.0), halfWidth = halfHeight * 16.0 / 9.0;
  for (float t : {54.25f, 54.5f, 56.0f, 58.0f, 59.0f, 59.5f, 64.75f, 65.0f, 65.25f, 65.5f}) {
    SCOPED_TRACE(t);
    const Scene::CameraPose pose = Scene::CameraAt(t);
    TVector forward = pose.target - pose.eye;
    forward.Normalize();
    TVector side = forward.Cross(TVector(0, 1, 0));
    side.Normalize();
    const TVector up = side.Cross(forward);
    const float along = static_cast<float>(0.6 * Scene::DepthOffset(t));
    const int drawn = static_cast<int>(town.count * Scene::TownShare(t));
    int inView = 0, housesInView = 0;
    for (int i = 0; i < drawn; ++i) {
      const float* p = &town.points[4 * static_cast<size_t>(i)];
      const TVector world(p[0] * kStreetScale, p[1] * kStreetScale, p[2] * kStreetScale + along);
      const TVector v = world - pose.eye;
      const double depth = TVector::Dot(v, forward);
      if (depth < 0.1 || depth > 1000.0) continue;
      if (std::abs(TVector::Dot(v, side)) > depth * halfWidth || std::abs(TVector::Dot(v, up)) > depth * halfHeight) continue;
      ++inView;
      housesInView += world.y - ground > 1.0f;
    }
    EXPECT_GT(inView, drawn / 40) << "of " << drawn;
    EXPECT_GT(housesInView, drawn / 200) << "of " << drawn;
  }
}

TEST(LidarTreeWalkers, FramesStayInTheCycleOverTheWholeClockAndBeforeIt) {
  EXPECT_EQ(Scene::WalkerFrame(0.0f, 5245.0f), 5245 % 56);
  EXPECT_EQ(Scene::WalkerFrame(0.0f, 550.0f), 550 % 56);
  // 47 t + 550 turns negative before -11.7 s (a scrub to the clock's floor never gets there, a
  // caller might): the frame is still one of the cycle.
  EXPECT_EQ(Scene::WalkerFrame(-20.0f, 550.0f), 2);
  for (float t = -20.0f; t <= 96.0f; t += 0.013f) {
    for (float offset : {5245.0f, 550.0f}) {
      const int frame = Scene::WalkerFrame(t, offset);
      ASSERT_GE(frame, 0) << t;
      ASSERT_LT(frame, Scene::kWalkerFrames) << t;
    }
  }
}

class LidarTreeProjectorGL : public oxu::test::GLTest {};

// The projector must tell near points from far ones: a projection from a near plane of 0 puts every
// point at the same depth.
TEST_F(LidarTreeProjectorGL, SeparatesDepthsAndLeavesTheTextureMatrixAlone) {
  const Scene::CameraPose pose = Scene::CameraAt(20.0f);
  float m[16];
  Scene::ProjectorMatrix(pose, nullptr, m);
  for (float v : m) ASSERT_TRUE(std::isfinite(v));
  auto depth = [&](float ahead) {
    const float p[4] = {pose.eye.x, pose.eye.y, pose.eye.z + ahead, 1.0f};
    float clip[4] = {};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) clip[r] += m[4 * c + r] * p[c];
    return clip[2] / clip[3];
  };
  EXPECT_LT(depth(1.0f), depth(100.0f));
  float texture[16];
  glActiveTexture(GL_TEXTURE0);
  glGetFloatv(GL_TEXTURE_MATRIX, texture);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(texture[k], k % 5 == 0 ? 1.0f : 0.0f) << k;
  EXPECT_NO_GL_ERROR();
}

}  // namespace
