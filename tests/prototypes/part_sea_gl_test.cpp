// The sea scene played in process through the render loop: a real picture that follows its clock,
// Space rebuilds the sea programs while restarting the clock, and the camera
// keeps a defined orientation where the eye sits under the point it looks at.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Data_Interface.h"
#include "prototypes/Part_Sea.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

struct CameraCase {
  float x, y, wheel;
  TVector eye, up;
};

TEST(SeaCamera, FollowsTheMouseCopiesOnThePlaneAndTurnsUpOnlyUnderTheTarget) {
  const CameraCase cases[] = {
      {2, 1, 0, TVector(1, 0, 2), TVector(0, 1, 0)},      // (y, 0, x)
      {2, 1, 1, TVector(2, 0, 4), TVector(0, 1, 0)},      // scaled by 1 + wheel
      {-3, 0, 0, TVector(0, 0, -3), TVector(0, 1, 0)},    // one copy zero: still off the axis
      {0, 0, 0, TVector(0, 0, 0), TVector(0, 0, 1)},      // at the origin, under the target
      {2, 1, -1, TVector(0, 0, 0), TVector(0, 0, 1)},     // wheel -1 folds the eye into the origin
  };
  for (const CameraCase& c : cases) {
    const Part_Sea::Camera got = Part_Sea::CameraFor(c.x, c.y, c.wheel);
    EXPECT_FLOAT_EQ(got.eye.x, c.eye.x) << c.x << " " << c.y << " " << c.wheel;
    EXPECT_FLOAT_EQ(got.eye.y, c.eye.y);
    EXPECT_FLOAT_EQ(got.eye.z, c.eye.z) << c.x << " " << c.y << " " << c.wheel;
    EXPECT_FLOAT_EQ(got.up.y, c.up.y) << c.x << " " << c.y << " " << c.wheel;
    EXPECT_FLOAT_EQ(got.up.z, c.up.z) << c.x << " " << c.y << " " << c.wheel;
  }
}

TEST(SeaCamera, TheViewAtTheOriginHasNoUndefinedEntries) {
  const Part_Sea::Camera c = Part_Sea::CameraFor(0, 0, 0);
  float view[16];
  Data_Interface::LookAtMatrix(c.eye, TVector(0, 1, 0), c.up, view);
  for (float v : view) EXPECT_TRUE(std::isfinite(v));
  float squares = 0;
  for (int i = 0; i < 3; ++i) squares += view[i * 4] * view[i * 4];
  EXPECT_NEAR(squares, 1.0f, 1e-5f);  // the side axis is a unit vector, not zero
}

class SeaScene : public oxu::test::OnStage<::testing::Test> {};

TEST_F(SeaScene, DrawsARealPictureThatFollowsItsClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  engine.MouseX2 = 3;
  engine.MouseY2 = 2;
  stage.Load(&sea);
  oxu::test::TakeGLErrors();
  stage.Frame();
  const cv::Mat first = stage.Picture();
  for (int i = 0; i < 4; ++i) stage.Frame();
  const cv::Mat later = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FALSE(sea.finished);
  ASSERT_TRUE(oxu::test::HasContent(first));
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.0);
  EXPECT_FLOAT_EQ(engine.Aux[0], sea.time);
  engine.MouseX2 = 0;
  engine.MouseY2 = 0;
}

TEST_F(SeaScene, SpaceRebuildsTheSeaProgramsAndRestartsTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  stage.Load(&sea);
  stage.Frame();
  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(sea.time, 0.0f);
  EXPECT_NE(output.find("sea/f_Material1sea.cpp"), std::string::npos) << output;
  EXPECT_NE(output.find("sea/f_blur.cpp"), std::string::npos) << output;
}

TEST_F(SeaScene, IgnoresTheMenuButton) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Sea sea;
  stage.Load(&sea);
  engine.MenuPressed = 1;
  const std::string held = stage.Frame();
  engine.MenuPressed = 0;
  EXPECT_EQ(held.find("v_Material1.cpp"), std::string::npos) << held;
}

}  // namespace
