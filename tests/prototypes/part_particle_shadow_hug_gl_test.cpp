// The flying-figure particle scene played in process through the render loop: its particles move and
// are drawn, Space rebuilds the compute programs and storage without leaking the earlier set and puts
// the clock back to 0; the scrub and dispatch rules as tables.
#include <GL/glew.h>
#include <gtest/gtest.h>


#include "engine/Data_Interface.h"
#include "prototypes/Part_ParticleShadowHug.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

TEST(HugRules, ScrubAndGroups) {
  struct Scrub {
    float mouseX, time;
  };
  for (const Scrub& c : {Scrub{0.5f, 5.0f}, Scrub{0.0f, 0.0f}, Scrub{-0.3f, 0.0f}, Scrub{2.25f, 22.5f}})
    EXPECT_FLOAT_EQ(Part_ParticleShadowHug::ScrubbedTime(c.mouseX), c.time) << c.mouseX;
  struct Groups {
    int cells, groups;
  };
  for (const Groups& c : {Groups{1000, 62}, Groups{16, 1}, Groups{15, 0}, Groups{32, 2}})
    EXPECT_EQ(Part_ParticleShadowHug::GroupsAlong(c.cells), c.groups) << c.cells;
}

class HugScene : public oxu::test::OnStage<::testing::Test> {};

TEST_F(HugScene, ParticlesMoveAndSpaceRebuildsWithoutLeaking) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ParticleShadowHug scene;
  stage.Load(&scene);
  oxu::test::TakeGLErrors();
  // The times the end-to-end run captures at: a still camera and a cloud that only trembled left
  // these two pictures identical.
  for (int i = 0; i < 2; ++i) stage.Frame();
  ASSERT_FLOAT_EQ(scene.time, 0.5f);
  const cv::Mat first = stage.Picture();
  for (int i = 0; i < 5; ++i) stage.Frame();
  ASSERT_FLOAT_EQ(scene.time, 1.75f);
  const cv::Mat later = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  ASSERT_TRUE(oxu::test::HasContent(first));
  // A figure that only trembles changes a few edge pixels by a level or two (a mean near 0.0002);
  // the beating wings and the moving light change the figure itself.
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.05);
  EXPECT_FLOAT_EQ(engine.Aux[0], scene.time);

  // Live names of each kind: a reload that does not release the earlier set leaves more of them.
  const auto live = [](GLboolean (*isName)(GLuint)) {
    int n = 0;
    for (GLuint name = 1; name < 4096; ++name) n += isName(name) ? 1 : 0;
    return n;
  };
  const auto isBuffer = +[](GLuint n) { return glIsBuffer(n); };
  const auto isTexture = +[](GLuint n) { return glIsTexture(n); };
  const auto isProgram = +[](GLuint n) { return glIsProgram(n); };
  const int buffers = live(isBuffer), textures = live(isTexture), programs = live(isProgram);
  ASSERT_NE(scene.compute.storageBuffer0, 0u);
  engine.Keys[44] = true;
  stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(scene.time, 0.0f);
  EXPECT_NE(scene.compute.storageBuffer0, 0u);
  EXPECT_EQ(live(isBuffer), buffers);
  EXPECT_EQ(live(isTexture), textures);
  EXPECT_EQ(live(isProgram), programs);
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

}  // namespace
