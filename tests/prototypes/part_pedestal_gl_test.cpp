// The pedestal scenes and the walking figure played in process through the render loop: each draws a
// real picture that changes with its clock and leaves no GL error; the reload key and the menu
// button act as each scene defines; the smoke cloud is the same in every frame, and its sprites add
// their puffs up, fading out in colour near the eye.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "prototypes/Part_AvatarExporter.h"
#include "prototypes/Part_AvatarWalk.h"
#include "prototypes/Part_Lidar.h"
#include "prototypes/Part_Pedestal.h"
#include "prototypes/Part_PedestalSmoke.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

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

// The smoke program as the scene builds it and draws with it (added up, blending one, one; depth test
// off): each sprite adds twice its grey puff times the fixed-function colour, and the sprites within
// a quarter unit of the eye fade out in that colour (the additive blending reads no alpha, so a fade
// kept in alpha alone would leave the puffs at the eye as bright as those far off). A program made
// for a picture in its own colours (the pier scenes' moon) adds the puff undoubled and unfaded.
TEST(SmokeSprites, AddTheirDoubledPuffsAndFadeInColourNearTheEye) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_PedestalSmoke scene;
  {
    oxu::test::StdoutCapture quiet;
    scene.LoadShaders();
  }
  const std::vector<unsigned char> grey(8 * 8 * 3, 128);
  TTexture puff;
  puff.Update(8, 8, grey.data());

  oxu::test::BeginClearedFullTarget(0, 0, 0);
  scene.smoke.Bind();
  const TMat4 identity;
  scene.smoke.SetMat4("MV", identity.m);
  scene.smoke.SetMat4("MVP", identity.m);
  scene.smoke.SetMat4("Local", identity.m);
  scene.smoke.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", puff.Id);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glColor3f(0.2f, 0.3f, 0.4f);
  // Four columns of two sprites each, the sprites of a column at one distance before the eye.
  const float distances[4] = {0.8f, 0.25f, 0.1f, 0.0f};
  for (int column = 0; column < 4; ++column) {
    const float left = -1.0f + 0.5f * column, right = left + 0.5f, z = -distances[column];
    for (int sprite = 0; sprite < 2; ++sprite) {
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex3f(left, -1, z);
      glTexCoord2f(1, 0);
      glVertex3f(right, -1, z);
      glTexCoord2f(1, 1);
      glVertex3f(right, 1, z);
      glTexCoord2f(0, 1);
      glVertex3f(left, 1, z);
      glEnd();
    }
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  const oxu::test::FloatPicture drawn = oxu::test::ResolvedFullTarget();
  puff.Delete();
  ASSERT_EQ(drawn.rgba.size(), static_cast<size_t>(drawn.width) * drawn.height * 4);
  const float colour[3] = {0.2f, 0.3f, 0.4f}, puffGrey = 128 / 255.0f;
  for (int column = 0; column < 4; ++column) {
    const float fade = std::clamp(distances[column] * 4.0f, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(drawn.At((2 * column + 1) / 8.0f, 0.5f, c), 2 * 2 * colour[c] * puffGrey * fade, 0.02f)
          << "two sprites " << distances[column] << " before the eye, channel " << c;
  }
  EXPECT_NO_GL_ERROR();
}

// The smoke scene itself at 1 s on the desktop's eye: its cloud is a faint haze (the sprites at the eye
// faded out) in which no more than 1.5 % of the picture is brighter than 40 of 255; with the sprites
// added at full strength, whatever their distance, 3.4 % is.
TEST_F(PedestalScenes, TheSmokeCloudIsAFaintHazeAtOneSecond) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_PedestalSmoke smoke;
  stage.Load(&smoke);
  for (int i = 0; i < 4; ++i) stage.Frame(0.25f);
  const cv::Mat picture = stage.Picture();
  ASSERT_TRUE(oxu::test::HasContent(picture));
  int bright = 0;
  for (int y = 0; y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x) {
      const cv::Vec3b pixel = picture.at<cv::Vec3b>(y, x);
      bright += std::max({pixel[0], pixel[1], pixel[2]}) > 40 ? 1 : 0;
    }
  EXPECT_LE(100.0 * bright / picture.total(), 1.5) << bright << " bright pixels";
}

}  // namespace
