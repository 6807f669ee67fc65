// The rainbow scene's own meshes: a crowd of many people spread over the ground the scene's camera
// circles, clear of the buffalo's stand, the camera's lane and the herd's run and view, its grid
// filled just over once at any size; and the cheetahs' gallop, a long, low runner facing the way it
// runs, every frame the same triangles with the legs in a new place, the paws planted while they bear
// weight and flights with no paw on the ground.
#include "content/RainbowSceneAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

using content::CheetahPose;
using content::RunnerPose;

constexpr int kRunFrames = 160;

TEST(RainbowCrowd, ManyPeopleStandApartOverTheWholeGroundFacingTheMiddle) {
  const std::vector<content::CrowdFigure> crowd = content::CrowdLayout();
  ASSERT_EQ(crowd.size(), static_cast<size_t>(content::kCrowdSize));
  std::set<std::pair<int, int>> cells;  // 2 x 2 units of ground
  std::set<int> hues, arms;
  float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
  for (size_t a = 0; a < crowd.size(); ++a) {
    const content::CrowdFigure& f = crowd[a];
    SCOPED_TRACE(a);
    EXPECT_LE(std::hypot(f.x, f.z), content::kCrowdRadius);
    EXPECT_FALSE(content::CrowdKeepsClear(f.x, f.z));
    EXPECT_GE(f.height, 1.5f);
    EXPECT_LE(f.height, 2.0f);
    for (size_t b = 0; b < a; ++b) EXPECT_GE(std::hypot(f.x - crowd[b].x, f.z - crowd[b].z), content::kCrowdSpacing) << b;
    // Towards the middle within 50 degrees.
    const float towards = -(std::sin(f.facing) * f.x + std::cos(f.facing) * f.z) / std::hypot(f.x, f.z);
    EXPECT_GT(towards, std::cos(50.0f * 3.14159265f / 180.0f));
    cells.insert({static_cast<int>(std::floor(f.x / 2.0f)), static_cast<int>(std::floor(f.z / 2.0f))});
    const float brightest = std::max({f.clothes.x, f.clothes.y, f.clothes.z});
    hues.insert(f.clothes.x == brightest ? 0 : (f.clothes.y == brightest ? 1 : 2));
    arms.insert(f.armsRaised);
    low[0] = std::min(low[0], f.x), low[1] = std::min(low[1], f.z);
    high[0] = std::max(high[0], f.x), high[1] = std::max(high[1], f.z);
  }
  // Spread over the ground left to it, not bunched: people stand in nearly every 2 x 2 square whose
  // middle is the crowd's ground.
  size_t ground = 0, peopled = 0;
  for (int i = -6; i < 6; ++i)
    for (int k = -6; k < 6; ++k) {
      const float x = 2.0f * i + 1.0f, z = 2.0f * k + 1.0f;
      if (std::hypot(x, z) > content::kCrowdRadius - 1.0f || content::CrowdKeepsClear(x, z)) continue;
      ++ground;
      peopled += cells.count({i, k});
    }
  EXPECT_GT(ground, 25u);
  EXPECT_GE(peopled, ground * 9 / 10) << "spread over the ground, not bunched";
  for (int axis = 0; axis < 2; ++axis) EXPECT_GT(high[axis] - low[axis], 1.7f * content::kCrowdRadius) << axis;
  EXPECT_EQ(hues.size(), 3u) << "clothes of every hue";
  EXPECT_EQ(arms.size(), 3u) << "arms down, one up, both up";
  // The buffalo's stand and the lane the camera backs out along.
  EXPECT_TRUE(content::CrowdKeepsClear(0.0f, 0.0f));
  EXPECT_TRUE(content::CrowdKeepsClear(9.0f, -1.0f));
  EXPECT_FALSE(content::CrowdKeepsClear(8.0f, -4.0f));
  EXPECT_FALSE(content::CrowdKeepsClear(-9.0f, 3.0f));
}

// The ground the herd runs over is kept clear where the runners are on the crowd's disc, before and
// after they turn at 14 s, and so is the camera's line to them below the heads at 19 s, when all five
// are in the picture; the ground behind them is left to the crowd.
TEST(RainbowCrowd, LeavesTheHerdsRunAndTheCamerasViewOfItClear) {
  for (float t : {8.0f, 12.0f, 18.0f, 19.0f}) {
    SCOPED_TRACE(t);
    const content::HerdFrame frame = content::HerdAt(t);
    for (const content::V3& runner : frame.runner) {
      if (std::hypot(runner.x, runner.z) > content::kCrowdRadius) continue;  // beyond the crowd
      EXPECT_TRUE(content::HerdKeepsClear(runner.x, runner.z)) << runner.x << " " << runner.z;
      // Halfway between the runner and the eye, where the line runs below the heads.
      const content::V3 lower = frame.eye.y > content::kPersonTop
                                    ? Lerp(frame.eye, runner, (frame.eye.y - content::kPersonTop) / (frame.eye.y - runner.y))
                                    : frame.eye;
      const content::V3 between = Lerp(runner, lower, 0.5f);
      if (t == 19.0f && std::hypot(between.x, between.z) < content::kCrowdRadius) {
        EXPECT_TRUE(content::HerdKeepsClear(between.x, between.z)) << between.x << " " << between.z;
      }
    }
  }
  // Behind the runners' way, and where the camera's lines run over the heads, the crowd stands.
  EXPECT_FALSE(content::HerdKeepsClear(9.0f, -6.0f));
  EXPECT_FALSE(content::HerdKeepsClear(-9.0f, -3.0f));
}

TEST(RainbowCrowd, TheGridIsFilledJustOverOnceWhateverItsSize) {
  const struct {
    int64_t texels;
    float detail;
  } cases[] = {{40000, 1.0f}, {int64_t{2024} * 2024, 0.3f}};
  const std::vector<content::CrowdFigure> people = content::CrowdLayout();
  std::map<std::pair<int, int>, std::vector<size_t>> standing;  // people by the metre of ground
  for (size_t p = 0; p < people.size(); ++p)
    standing[{static_cast<int>(std::floor(people[p].x)), static_cast<int>(std::floor(people[p].z))}].push_back(p);
  for (const auto& c : cases) {
    const int64_t texels = c.texels;
    SCOPED_TRACE(texels);
    const content::ObjbMesh crowd = content::BuildCrowd(116, texels, 1.02, c.detail);
    ASSERT_EQ(crowd.groups.size(), 1u);
    const std::vector<int64_t> draws = crowd.Quantized().TriangleSampleDraws(116);
    int64_t total = 0;
    for (int64_t n : draws) total += n;
    const int64_t target = static_cast<int64_t>(std::ceil(texels * 1.02));
    EXPECT_GE(total, target);
    EXPECT_LT(total - draws.back(), target) << "cut at the first triangle that reaches the target";
    float bounds[6];
    crowd.Bounds(bounds);
    EXPECT_GE(bounds[1], 0.0f) << "wholly on or above the ground the sampler keeps";
    EXPECT_LT(bounds[4], 2.5f) << "people, not giants";
    EXPECT_GT(bounds[3] - bounds[0], 20.0f) << "the crowd keeps its size on a small grid";
    // Every person keeps triangles of their own, however few the grid takes.
    std::vector<int> kept(people.size(), 0);
    const content::ObjbGroup& g = crowd.groups[0];
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
      float x = 0, z = 0;
      for (int k = 0; k < 3; ++k) x += g.positions[3 * g.indices[t + k]] / 3, z += g.positions[3 * g.indices[t + k] + 2] / 3;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto near = standing.find({static_cast<int>(std::floor(x)) + dx, static_cast<int>(std::floor(z)) + dz});
          if (near == standing.end()) continue;
          for (size_t p : near->second)
            if (std::hypot(x - people[p].x, z - people[p].z) < 0.5f) ++kept[p];
        }
    }
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 0), 0);
  }
}

TEST(RainbowRunner, ALongLowBodyFacesAlongPlusZAndAdvancesThatWay) {
  const float advance = content::kRunnerStride * content::kRunnerStrides / kRunFrames;
  EXPECT_FLOAT_EQ(advance * content::kRunnerDrawScale, 0.03f) << "what the scene takes back per frame";
  for (int frame = 0; frame < kRunFrames; frame += 7) {
    SCOPED_TRACE(frame);
    const RunnerPose pose = CheetahPose(frame, kRunFrames);
    EXPECT_GT(pose.nose.z, pose.head.z);
    EXPECT_GT(pose.head.z, pose.shoulder.z);
    EXPECT_GT(pose.shoulder.z, pose.hip.z);
    EXPECT_GT(pose.hip.z, pose.tail[3].z);
    for (const content::V3& p : {pose.nose, pose.head, pose.shoulder, pose.hip}) EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    const float shoulderHeight = pose.shoulder.y - content::kRunnerGround;
    EXPECT_GT(pose.nose.z - pose.tail[3].z, 2.5f * shoulderHeight) << "long";
    EXPECT_LT(shoulderHeight * content::kRunnerDrawScale, 0.85f) << "low: a cheetah's shoulder";
    const RunnerPose next = CheetahPose(frame + 1, kRunFrames);
    EXPECT_NEAR(0.5f * (next.hip.z + next.shoulder.z) - 0.5f * (pose.hip.z + pose.shoulder.z), advance, 1e-4f);
  }
}

TEST(RainbowRunner, GallopsWithPlantedPawsAndFlights) {
  int flights = 0;
  int touchDown[4] = {-1, -1, -1, -1};
  bool lifted[4] = {false, false, false, false};
  for (int frame = 0; frame < kRunFrames / content::kRunnerStrides; ++frame) {
    SCOPED_TRACE(frame);
    const RunnerPose pose = CheetahPose(frame, kRunFrames);
    const RunnerPose next = CheetahPose(frame + 1, kRunFrames);
    int planted = 0;
    for (int leg = 0; leg < 4; ++leg) {
      if (!pose.planted[leg]) {
        lifted[leg] = true;
        EXPECT_GT(pose.paw[leg].y, content::kRunnerGround - 1e-4f);
        continue;
      }
      ++planted;
      EXPECT_NEAR(pose.paw[leg].y, content::kRunnerGround, 1e-4f) << leg;
      if (touchDown[leg] < 0 && (frame == 0 || !CheetahPose(frame - 1, kRunFrames).planted[leg])) touchDown[leg] = frame;
      if (next.planted[leg]) {
        // A paw bearing weight stays where it came down while the body runs over it.
        EXPECT_NEAR(next.paw[leg].z, pose.paw[leg].z, 1e-4f) << leg;
        EXPECT_NEAR(next.paw[leg].x, pose.paw[leg].x, 1e-4f) << leg;
      }
    }
    flights += planted == 0 ? 1 : 0;
  }
  EXPECT_GT(flights, 0) << "a gallop has flights; a walk always stands on two paws";
  for (int leg = 0; leg < 4; ++leg) {
    EXPECT_GE(touchDown[leg], 0) << leg;
    EXPECT_TRUE(lifted[leg]) << leg;
  }
  // The rotary gallop's order: the hind pair, then the fore pair, the lead changing sides.
  EXPECT_LT(touchDown[content::kLeftHind], touchDown[content::kRightHind]);
  EXPECT_LT(touchDown[content::kRightHind], touchDown[content::kRightFore]);
  EXPECT_LT(touchDown[content::kRightFore], touchDown[content::kLeftFore]);
}

TEST(RainbowRunner, EveryFrameIsTheSameTrianglesWithTheLegsMoved) {
  const content::ObjbMesh run = content::BuildCheetahRun(kRunFrames, 0.3f);
  ASSERT_EQ(run.groups.size(), static_cast<size_t>(kRunFrames));
  const content::ObjbGroup& first = run.groups[0];
  const float advance = content::kRunnerStride * content::kRunnerStrides / kRunFrames;
  for (const content::ObjbGroup& group : run.groups) ASSERT_EQ(group.indices, first.indices);
  for (int g : {20, 45, 100}) {
    SCOPED_TRACE(g);
    const content::ObjbGroup& group = run.groups[g];
    EXPECT_NE(group.positions, first.positions);
    float moved = 0.0f, lowest = 1e9f, front = -1e9f, width = 0.0f;
    int frontmost = 0;
    for (size_t i = 0; i + 2 < group.positions.size(); i += 3) {
      const float dz = group.positions[i + 2] - g * advance - first.positions[i + 2];
      moved = std::max(moved, std::hypot(group.positions[i + 1] - first.positions[i + 1], dz));
      lowest = std::min(lowest, group.positions[i + 1]);
      width = std::max(width, std::fabs(group.positions[i]));
      if (group.positions[i + 2] > front) front = group.positions[i + 2], frontmost = static_cast<int>(i);
    }
    EXPECT_GT(moved, 0.2f) << "beyond the body's run, the legs move";
    EXPECT_NEAR(lowest, content::kRunnerGround, 0.08f);
    const RunnerPose pose = CheetahPose(g, kRunFrames);
    EXPECT_NEAR(group.positions[frontmost + 2], pose.nose.z, 0.1f) << "the muzzle leads";
    EXPECT_GT(pose.nose.z - pose.tail[3].z, 8.0f * width) << "long along z, narrow across";
  }
}

}  // namespace
