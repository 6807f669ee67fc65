// The boxes scene: its point brightness, cubes and camera, and the scene played in process through
// the render loop over the generated pier, cube and textures.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "prototypes/Part_Boxes.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

TEST(BoxesRules, PointBrightnessFollowsFadeAndDistance) {
  const struct {
    TVector p;
    float fade, brightness;
  } cases[] = {{{0, 0, 0}, 0, 0},          {{0, 0, 0}, -1, 0},       {{0, 0, 0}, 1, 0.2f},
               {{0, 0, 0}, 3, 0.2f},       {{10, 0, 0}, 1, 0.14f},   {{0, 0, 33.4f}, 1, 0},
               {{0, 40, 0}, 1, 0},         {{0, 0, 10}, 0.5f, 0.07f}};
  for (const auto& c : cases)
    EXPECT_NEAR(Part_Boxes::PointBrightness(c.p, c.fade), c.brightness, 1e-5f) << c.p.x << " " << c.p.y << " " << c.p.z
                                                                              << " fade " << c.fade;
}

TEST(BoxesRules, CubesKeepTheirPlacesAndOnlyTravelAlongZ) {
  auto cubes = [](float t) {
    oxu::SeedRandom(4234);
    std::vector<Part_Boxes::Cube> out;
    for (int i = 0; i < Part_Boxes::kCubes; ++i) out.push_back(Part_Boxes::NextCube(t));
    return out;
  };
  const auto a = cubes(2), b = cubes(2), later = cubes(3);
  int moved = 0;
  for (int i = 0; i < Part_Boxes::kCubes; ++i) {
    EXPECT_EQ(a[i].local.m[3], b[i].local.m[3]);
    EXPECT_EQ(a[i].local.m[3], later[i].local.m[3]) << "x stays";
    EXPECT_EQ(a[i].local.m[7], later[i].local.m[7]) << "y stays";
    moved += a[i].local.m[11] != later[i].local.m[11];
    for (int k : {3, 7, 11}) {
      EXPECT_GE(a[i].local.m[k], -4.0f);
      EXPECT_LE(a[i].local.m[k], 4.0f);
    }
    EXPECT_GE(a[i].glow, 0.0f);
    EXPECT_LE(a[i].glow, 1.0f);
  }
  EXPECT_GT(moved, Part_Boxes::kCubes / 2);
}

TEST(BoxesRules, CameraOrbitsTheOriginAtDistanceThree) {
  const TVector start = Part_Boxes::CameraEye(0, 0);
  EXPECT_NEAR(start.x, 0, 1e-6f);
  EXPECT_EQ(start.y, 1.0f);
  EXPECT_NEAR(start.z, 3, 1e-6f);
  const TVector later = Part_Boxes::CameraEye(10, 0.5f);
  EXPECT_NEAR(later.x, 3 * std::sin(1.5), 1e-5f);
  EXPECT_NEAR(std::hypot(later.x, later.z), 3.0f, 1e-5f);
}

TEST(BoxesScene, PlaysAndFollowsItsClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_Boxes boxes;
  stage.Load(&boxes);
  EXPECT_GE(boxes.pier.groupCount, 6);
  EXPECT_GT(boxes.cube.groupCount, 0);
  EXPECT_NE(boxes.wood1.Id, 0u);
  EXPECT_NE(boxes.moon.Id, 0u);
  oxu::test::TakeGLErrors();
  stage.Frame(0.5f);
  const cv::Mat a = stage.Picture();
  stage.Frame(2.0f);
  const cv::Mat b = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  ASSERT_TRUE(oxu::test::HasContent(a));
  EXPECT_GT(oxu::test::MeanDifference(a, b), 0.5);
  EXPECT_FLOAT_EQ(engine.Aux[0], boxes.fade);
  // The camera moved between the two light passes: the screen difference says so.
  EXPECT_NE(boxes.screenDiff[0] * boxes.screenDiff[0] + boxes.screenDiff[2] * boxes.screenDiff[2], 0.0f);
}

// Pixels of the pure magenta the moon square shows in the test below.
int MagentaPixels(const cv::Mat& picture) {
  int n = 0;
  for (int y = 0; y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x) {
      const cv::Vec3b c = picture.at<cv::Vec3b>(y, x);
      n += c[2] > 150 && c[0] > 150 && c[1] < 100 ? 1 : 0;
    }
  return n;
}

// Face culling stays on after the cubes: the moon square (wound counter-clockwise seen from +z) shows
// from the camera's side of the orbit in front of it and is culled from the other side.
TEST(BoxesScene, TheMoonSquareIsSeenFromItsFrontOnly) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_Boxes boxes;
  stage.Load(&boxes);
  GLuint magenta = 0;
  glGenTextures(1, &magenta);
  glBindTexture(GL_TEXTURE_2D, magenta);
  const unsigned char texel[4] = {255, 0, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  boxes.moon.Id = magenta;
  oxu::test::TakeGLErrors();
  const struct {
    float angle;  // the orbit angle at scene time 0: the eye at (3 sin a, 1, 3 cos a)
    bool front;
  } views[] = {{0.0f, true}, {1.0f, true}, {3.1415927f, false}, {2.0f, false}, {-2.2f, false}};
  for (const auto& v : views) {
    engine.MouseX2 = v.angle;
    boxes.time = 0;
    stage.Frame(0.0f);
    const int shown = MagentaPixels(stage.Picture());
    if (v.front) {
      EXPECT_GT(shown, 100) << "angle " << v.angle;
    } else {
      EXPECT_EQ(shown, 0) << "angle " << v.angle;
    }
  }
  engine.MouseX2 = 0;
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  glDeleteTextures(1, &magenta);
}

TEST(BoxesScene, OnTheDesktopSpaceIsLeftAlone) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_Boxes boxes;
  stage.Load(&boxes);
  engine.Keys[44] = true;
  const std::string out = stage.Frame();
  EXPECT_TRUE(engine.Keys[44]);
  EXPECT_EQ(out.find("f_Material1.cpp"), std::string::npos) << out;
  engine.Keys[44] = false;
}

TEST(BoxesScene, WithATrackedDeviceSpaceRebuildsTheMaterialOnce) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_Boxes boxes;
  stage.Load(&boxes);
  const oxu::test::TrackedDevice device(-0.5f);
  engine.Keys[44] = true;
  const std::string out = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_NE(out.find("Boxes/f_Material1.cpp"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(engine.Aux[1], -0.5f);
  EXPECT_EQ(stage.Frame().find("f_Material1.cpp"), std::string::npos) << "once per key-down";
}

}  // namespace
