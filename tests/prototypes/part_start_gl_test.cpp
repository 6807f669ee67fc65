// The opening scene: the dolly camera's path, and the reload key, which must rebuild the particle
// storage and delete what the previous load made.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/Data_Interface.h"
#include "prototypes/Part_Start.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

TEST(StartCamera, DolliesFromFivePointSevenAtAFifthOfAUnitASecond) {
  const struct { float t, z; } cases[] = {{0, 5.7f}, {1, 5.5f}, {10, 3.7f}, {28.5f, 0.0f}, {40, -2.3f}};
  for (const auto& c : cases) EXPECT_NEAR(Part_Start::CameraZ(c.t), c.z, 1e-5f) << "t " << c.t;
}

class StartScene : public oxu::test::OnStage<::testing::Test> {};

TEST_F(StartScene, SpaceRebuildsTheParticleStorageAndFreesTheOldAndRestartsTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  auto scene = std::make_unique<Part_Start>();
  stage.Load(scene.get());
  stage.Frame();
  stage.Frame();
  const GLuint oldBuffer = scene->firstParticles.storageBuffer0;
  const GLuint oldImage = scene->secondParticles.imageTexture0;
  const GLuint oldProgram = scene->secondParticles.program;
  const GLuint oldPoints = scene->particles.Program;
  ASSERT_TRUE(glIsBuffer(oldBuffer));
  engine.Keys[44] = true;
  stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  if (scene->firstParticles.storageBuffer0 != oldBuffer) EXPECT_FALSE(glIsBuffer(oldBuffer));
  if (scene->secondParticles.imageTexture0 != oldImage) EXPECT_FALSE(glIsTexture(oldImage));
  if (scene->secondParticles.program != oldProgram) EXPECT_FALSE(glIsProgram(oldProgram));
  EXPECT_NE(scene->particles.Program, oldPoints);
  EXPECT_FALSE(glIsProgram(oldPoints)) << "the earlier particles program is deleted";
  EXPECT_LT(scene->time, 0.5f);
  EXPECT_EQ(scene->firstParticles.width, Part_Start::kGrid);
}

}  // namespace
