// The lidar scenes in process: the scans fill the site buffer and every pose buffer with points that
// are hits (no coordinate within 0.001 of zero), the figures show the pose buffers of the scene
// clock, and from the desktop's view nothing of the site stands before them; Space restarts the
// clock, and a missing motion is reported before any scan.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "prototypes/Part_Lidar.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;
namespace fs = std::filesystem;

TEST(LidarPoses, FollowTheClockAtThirtyBuffersASecondEightApart) {
  struct Case {
    float t;
    int first, second;
  };
  for (const Case& c : {Case{0, 0, 8}, Case{0.5f, 15, 23}, Case{0.75f, 22, 0}, Case{1.0f, 0, 8}, Case{7.3f, 9, 17}}) {
    EXPECT_EQ(LidarScene::FirstFigurePose(c.t), c.first) << c.t;
    EXPECT_EQ(LidarScene::SecondFigurePose(c.t), c.second) << c.t;
  }
}

class LidarScenes : public oxu::test::OnStage<::testing::Test> {};

std::vector<float> ReadPoints(const PointBuffer& buffer) {
  std::vector<float> points(static_cast<size_t>(buffer.count) * 4);
  if (points.empty()) return points;
  glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return points;
}

void ExpectOnlyHits(const PointBuffer& buffer, const char* what) {
  const std::vector<float> points = ReadPoints(buffer);
  ASSERT_FALSE(points.empty()) << what;
  for (size_t i = 0; i < points.size(); i += 4)
    for (int c = 0; c < 3; ++c) ASSERT_GT(std::fabs(points[i + c]), 0.001f) << what << " point " << i / 4;
}

// The figures' points in the eye target's colour (before the post pass's glow): warm, red well above
// blue, where every point of the site is blue or white.
int FigurePixels() {
  const std::vector<float> colour = oxu::test::ReadTextureRGBAFloat(engine.Renderer->targets[0].framebuffer.ColorTextures[0]);
  int warm = 0;
  for (size_t i = 0; i + 3 < colour.size(); i += 4) warm += colour[i] > colour[i + 2] + 0.15f;
  return warm;
}

// At scene time t, from the desktop's view with the pointer at its neutral point, the two figures show
// nearly as much as they do with the site left out (the soles rock a little into the ground): nothing
// of it, a column or the ground, stands before them.
void ExpectFiguresSeenAt(LidarScene& lidar, float t) {
  SCOPED_TRACE(std::string("at ") + std::to_string(t) + " s");
  PrototypeStage& stage = PrototypeStage::Get();
  for (std::atomic<float>* value : {&engine.MouseX, &engine.MouseY, &engine.MouseX2, &engine.MouseY2, &engine.Wheel})
    *value = 0.0f;
  stage.Frame(t - lidar.time);
  ASSERT_FLOAT_EQ(lidar.time, t);
  const int withSite = FigurePixels();
  const int32_t sitePoints = lidar.site.count;
  lidar.site.count = 0;
  stage.Frame(0.0f);
  const int alone = FigurePixels();
  lidar.site.count = sitePoints;
  EXPECT_GT(alone, PrototypeStage::kWidth * PrototypeStage::kHeight / 100) << "the figures alone";
  EXPECT_GT(withSite * 5, alone * 4) << withSite << " of the figures' " << alone << " pixels show before the site";
}

TEST_F(LidarScenes, ScanTheSiteAndEveryPoseIntoPoints) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lidar lidar;
  const std::string output = stage.Load(&lidar);
  ASSERT_FALSE(lidar.finished) << output;
  EXPECT_NE(output.find("current scene: "), std::string::npos);
  EXPECT_NE(output.find("current animation scene: "), std::string::npos);
  ExpectOnlyHits(lidar.site, "site");
  for (int k = 0; k < LidarScene::kPoses; ++k) ExpectOnlyHits(lidar.poses[k], "pose");
  // The figure moves: the first and the middle pose differ.
  EXPECT_NE(ReadPoints(lidar.poses[0]), ReadPoints(lidar.poses[15]));
  for (const float t : {1.0f, 3.0f}) ExpectFiguresSeenAt(lidar, t);
}

TEST_F(LidarScenes, SpaceRebuildsTheProgramsAndRestartsTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lidar2 lidar;
  stage.Load(&lidar);
  stage.Frame();
  stage.Frame();
  EXPECT_FLOAT_EQ(lidar.time, 0.5f);
  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(lidar.time, 0.0f);
  EXPECT_NE(output.find("../shaders/lidar2/f_MaterialRenderer1.cpp"), std::string::npos) << output;
  // The road is under the figures' feet, not over their legs.
  ExpectFiguresSeenAt(lidar, 1.0f);
}

TEST_F(LidarScenes, AMissingMotionIsReportedBeforeAnyScan) {
  PrototypeStage& stage = PrototypeStage::Get();
  const fs::path motion = stage.Root() / "meshes" / "avatar_walk.bvh";
  const fs::path aside = motion.string() + ".aside";
  fs::rename(motion, aside);
  Part_Lidar lidar;
  const std::string output = stage.Load(&lidar);
  fs::rename(aside, motion);
  EXPECT_TRUE(lidar.finished);
  EXPECT_TRUE(lidar.cannotRun);
  EXPECT_NE(output.find("Part_Lidar: a data file is missing or unusable"), std::string::npos) << output;
  EXPECT_EQ(output.find("current scene: "), std::string::npos) << output;
  stage.Frame();
}

}  // namespace
