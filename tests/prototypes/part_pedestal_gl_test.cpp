// The pedestal scenes and the walking figure played in process through the render loop: each draws a
// real picture that changes with its clock and leaves no GL error; the reload key and the menu
// button act as each scene defines; the smoke cloud is the same in every frame.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "prototypes/Part_AvatarExporter.h"
#include "prototypes/Part_AvatarWalk.h"
#include "prototypes/Part_Lidar.h"
#include "prototypes/Part_Pedestal.h"
#include "prototypes/Part_PedestalSmoke.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

struct SceneCase {
  const char* name;
  std::function<Part*()> make;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class ScenePlays : public oxu::test::OnStage<::testing::TestWithParam<SceneCase>> {};

TEST_P(ScenePlays, DrawsARealPictureThatFollowsItsClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  std::unique_ptr<Part> scene(GetParam().make());
  stage.Load(scene.get());
  oxu::test::TakeGLErrors();
  stage.Frame();
  const cv::Mat first = stage.Picture();
  for (int i = 0; i < 4; ++i) stage.Frame();
  const cv::Mat later = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FALSE(scene->finished);
  ASSERT_TRUE(oxu::test::HasContent(first));
  ASSERT_TRUE(oxu::test::HasContent(later));
  EXPECT_EQ(first.cols, PrototypeStage::kWidth);
  EXPECT_EQ(first.rows, PrototypeStage::kHeight);
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.0);
  EXPECT_FLOAT_EQ(engine.Aux[0], scene->time);
  EXPECT_FLOAT_EQ(scene->time, 1.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Prototypes, ScenePlays,
    ::testing::Values(SceneCase{"PedestalSmoke", [] { return new Part_PedestalSmoke(); }},
                      SceneCase{"Pedestal", [] { return new Part_Pedestal(); }},
                      SceneCase{"AvatarWalk", [] { return new Part_AvatarWalk(); }},
                      SceneCase{"AvatarExporter", [] { return new Part_AvatarExporter(); }},
                      SceneCase{"Lidar", [] { return new Part_Lidar(); }},
                      SceneCase{"Lidar2", [] { return new Part_Lidar2(); }}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

class PedestalScenes : public oxu::test::OnStage<::testing::Test> {};

TEST_F(PedestalScenes, SpaceRebuildsThePedestalProgramsOnceWithoutResettingItsClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Pedestal pedestal;
  stage.Load(&pedestal);
  stage.Frame();
  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(pedestal.time, 0.5f);
  EXPECT_NE(output.find("f_postprocessSSAO.cpp"), std::string::npos) << output;
  EXPECT_NE(output.find("f_Material1.cpp"), std::string::npos) << output;
  const std::string next = stage.Frame();
  EXPECT_EQ(next.find("f_Material1.cpp"), std::string::npos) << next;
}

TEST_F(PedestalScenes, TheSmokeSceneLeavesSpaceAlone) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_PedestalSmoke smoke;
  stage.Load(&smoke);
  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_TRUE(engine.Keys[44]);
  EXPECT_EQ(output.find("f_postprocessSSAO.cpp"), std::string::npos) << output;
  engine.Keys[44] = false;
}

TEST_F(PedestalScenes, TheMenuButtonRebuildsTheMaterialEveryFrameItIsHeld) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Pedestal pedestal;
  Part_PedestalSmoke smoke;
  Part_AvatarWalk walk;
  for (Part* scene : std::initializer_list<Part*>{&pedestal, &smoke, &walk}) {
    stage.Load(scene);
    engine.MenuPressed = 1;
    const std::string held1 = stage.Frame();
    const std::string held2 = stage.Frame();
    engine.MenuPressed = 0;
    const std::string released = stage.Frame();
    EXPECT_NE(held1.find("../shaders/v_Material1.cpp"), std::string::npos) << held1;
    EXPECT_NE(held2.find("../shaders/v_Material1.cpp"), std::string::npos) << held2;
    EXPECT_EQ(released.find("v_Material1.cpp"), std::string::npos) << released;
  }
}

TEST(SmokeCloud, IsTheSameWhateverTheGeneratorHeldBefore) {
  static Part_PedestalSmoke::Sprite first[Part_PedestalSmoke::kSprites], second[Part_PedestalSmoke::kSprites];
  Part_PedestalSmoke::CloudSprites(first);
  for (int i = 0; i < 17; ++i) oxu::NextRandom();
  Part_PedestalSmoke::CloudSprites(second);
  for (int i = 0; i < Part_PedestalSmoke::kSprites; ++i) {
    ASSERT_EQ(first[i].x, second[i].x) << i;
    ASSERT_EQ(first[i].angle, second[i].angle) << i;
  }
  // Centres fill the cube [-2, 2] and turns [0, 100] radians.
  float lowest = 10, highest = -10;
  for (const auto& s : first) {
    for (float v : {s.x, s.y, s.z}) {
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    EXPECT_GE(s.angle, 0.0f);
    EXPECT_LE(s.angle, 100.0f);
  }
  EXPECT_GE(lowest, -2.0f);
  EXPECT_LE(highest, 2.0f);
  EXPECT_LT(lowest, -1.9f);
  EXPECT_GT(highest, 1.9f);
}

}  // namespace
