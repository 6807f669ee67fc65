// The walking figure in process: its frame position follows the scene clock at 17 frames a second
// from 1000, it writes the pointer's x copy once per eye and frame, and a missing motion is reported
// and ends the scene, not the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Data_Interface.h"
#include "prototypes/Part_AvatarWalk.h"
#include "tests/prototypes/PrototypeStage.h"

namespace {

using oxu::test::PrototypeStage;
namespace fs = std::filesystem;

class AvatarWalk : public oxu::test::OnStage<::testing::Test> {};

TEST_F(AvatarWalk, TheFigureAdvancesSeventeenFramesPerSecondFromAThousand) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_AvatarWalk walk;
  stage.Load(&walk);
  ASSERT_NE(walk.figure, nullptr);
  EXPECT_GT(walk.figureMesh.runCount, 0);
  struct Step {
    float step, frame;
  };
  const Step steps[] = {{0.0f, 1000.0f}, {1.0f, 1017.0f}, {0.5f, 1025.5f}};
  for (const Step& s : steps) {
    stage.Frame(s.step);
    EXPECT_FLOAT_EQ(walk.figure->frame, s.frame) << "after a step of " << s.step;
  }
  // Far beyond the motion's end the pose is still one of its frames.
  walk.time = 5000.0f;
  stage.Frame(0.0f);
  int a = 0, b = 0;
  float weight = 0;
  walk.figure->FrameBlend(a, b, weight);
  EXPECT_GE(a, 1);
  EXPECT_LT(a, walk.figure->FrameCount());
}

TEST_F(AvatarWalk, WritesThePointerCopyOncePerFrame) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_AvatarWalk walk;
  stage.Load(&walk);
  engine.MouseX2 = 1.5f;
  const std::string output = "\n" + stage.Frame();
  engine.MouseX2 = 0.0f;
  EXPECT_NE(output.find("\n1.5\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("\n1.5\n"), output.rfind("\n1.5\n")) << output;
}

TEST_F(AvatarWalk, AMissingMotionIsReportedAndTheSceneFinishes) {
  PrototypeStage& stage = PrototypeStage::Get();
  const fs::path motion = PrototypeStage::Get().Root() / "meshes" / "avatar_walk.bvh";
  const fs::path aside = motion.string() + ".aside";
  fs::rename(motion, aside);
  Part_AvatarWalk walk;
  const std::string output = stage.Load(&walk);
  fs::rename(aside, motion);
  EXPECT_EQ(walk.figure, nullptr);
  EXPECT_TRUE(walk.finished);
  EXPECT_TRUE(walk.cannotRun);
  EXPECT_NE(output.find("avatar_walk.bvh"), std::string::npos) << output;
  EXPECT_NE(output.find("Part_AvatarWalk: a data file is missing or unusable"), std::string::npos) << output;
  // Frames go on; the finished scene draws nothing and leaves the debug value alone.
  engine.Aux[0] = -7.0f;
  stage.Frame();
  EXPECT_FLOAT_EQ(engine.Aux[0], -7.0f);
}

}  // namespace
