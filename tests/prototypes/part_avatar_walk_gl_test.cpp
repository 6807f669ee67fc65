// The walking figure in process: its frame position follows the scene clock at 17 frames a second
// from 1000, it writes the pointer's x copy once per eye and frame, a missing motion is reported
// and ends the scene, not the run, and its material (the root folder's, which the pedestal scenes
// share) places each part of the figure where the texture matrix, which the figure draws on, puts it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Data_Interface.h"
#include "math/TMat4.h"
#include "prototypes/Part_AvatarWalk.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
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

// The figure's parts go through the matrix stack it draws on, the texture matrix of unit 0: a part
// moved half the view right by it is drawn there, with the view's left half left empty.
TEST_F(AvatarWalk, TheMaterialPlacesEachPartWhereTheTextureMatrixPutsIt) {
  Part_AvatarWalk walk;
  {
    oxu::test::StdoutCapture quiet;
    walk.LoadShaders();
  }
  oxu::test::TakeGLErrors();
  oxu::test::BeginClearedFullTarget(0, 0, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  walk.material.Bind();
  const TMat4 identity;
  for (const char* matrix : {"MV", "Local", "LightMVP"}) walk.material.SetMat4(matrix, identity.m);
  walk.material.SetFloat("IsShadow", 0.0f);
  walk.material.SetFloat("IsPedestal", 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslatef(0.5f, 0, 0);
  glScalef(0.5f, 1, 1);
  glVertexAttrib3f(3, 0.8f, 0.8f, 0.8f);
  glVertexAttrib3f(2, 0, 0, -1);
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, 0.5f);
  glVertex3f(1, -1, 0.5f);
  glVertex3f(1, 1, 0.5f);
  glVertex3f(-1, 1, 0.5f);
  glEnd();
  glVertexAttrib4f(2, 0, 0, 0, 1);
  glVertexAttrib4f(3, 0, 0, 0, 1);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  const oxu::test::FloatPicture drawn = oxu::test::ResolvedFullTarget();
  ASSERT_EQ(drawn.rgba.size(), static_cast<size_t>(drawn.width) * drawn.height * 4);
  const auto grey = [&](float u) { return drawn.At(u, 0.5f, 0) + drawn.At(u, 0.5f, 1) + drawn.At(u, 0.5f, 2); };
  EXPECT_GT(grey(0.75f), 0.1f) << "the part where the texture matrix moved it";
  EXPECT_EQ(grey(0.25f), 0.0f) << "where it stood before the move";
  EXPECT_NO_GL_ERROR();
}

}  // namespace
