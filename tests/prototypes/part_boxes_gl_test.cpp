// The boxes scene: its point brightness, cubes and camera, and the scene played in process through
// the render loop over the generated pier, cube and textures, and over a cube written without its
// object line.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Random.h"
#include "prototypes/Part_Boxes.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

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

// The ground grid's last line colour, which it leaves current.
constexpr float kGridColour[3] = {0.0f, 0.24f, 0.4f};
constexpr unsigned char kMoonTexel[4] = {128, 64, 255, 255};

struct SquarePixels {
  int changed = 0;  // pixels that differ between the two pictures
  int inColour = 0;  // of those, the ones in the moon texel's colour times the grid's
};

// The eye pictures of one view with the moon texture and with no texture (the square then draws
// black): the pixels where they differ are the square's.
SquarePixels CompareSquare(const std::vector<float>& textured, const std::vector<float>& black) {
  float expected[3];
  for (int c = 0; c < 3; ++c) expected[c] = kMoonTexel[c] / 255.0f * kGridColour[c];
  SquarePixels n;
  for (size_t i = 0; i + 3 < textured.size() && i + 3 < black.size(); i += 4) {
    bool differs = false, match = true;
    for (int c = 0; c < 3; ++c) {
      differs = differs || textured[i + c] != black[i + c];
      match = match && std::fabs(textured[i + c] - expected[c]) < 0.015f;
    }
    n.changed += differs;
    n.inColour += differs && match;
  }
  return n;
}

// The moon square sets no colour of its own: it shows its texture times the colour the ground grid
// left current. Face culling stays on after the cubes: the square (wound counter-clockwise seen from
// +z) shows from the camera's side of the orbit in front of it and is culled from the other side.
TEST(BoxesScene, TheMoonSquareShowsInTheGridsColourFromItsFrontOnly) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_Boxes boxes;
  stage.Load(&boxes);
  GLuint moon = 0;
  glGenTextures(1, &moon);
  glBindTexture(GL_TEXTURE_2D, moon);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kMoonTexel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  oxu::test::TakeGLErrors();
  auto eyePicture = [&](GLuint texture) {
    boxes.moon.Id = texture;
    boxes.time = 0;
    stage.Frame(0.0f);
    return oxu::test::ReadTextureRGBAFloat(engine.Renderer->targets[0].framebuffer.ColorTextures[0]);
  };
  const struct {
    float angle;  // the orbit angle at scene time 0: the eye at (3 sin a, 1, 3 cos a)
    bool front;
  } views[] = {{0.0f, true}, {1.0f, true}, {3.1415927f, false}, {2.0f, false}, {-2.2f, false}};
  for (const auto& v : views) {
    engine.MouseX2 = v.angle;
    const std::vector<float> textured = eyePicture(moon);
    const SquarePixels square = CompareSquare(textured, eyePicture(0));
    if (v.front) {
      EXPECT_GT(square.changed, 100) << "angle " << v.angle;
      // The outline blends with what lies behind, and the drifting points add to what lies under them.
      EXPECT_GT(square.inColour, square.changed / 2) << "angle " << v.angle;
    } else {
      EXPECT_EQ(square.changed, 0) << "angle " << v.angle;
    }
  }
  engine.MouseX2 = 0;
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  glDeleteTextures(1, &moon);
}

// The eye target's colour (RGBA floats) after the eye pass that follows a light pass: the scene's own
// (a frame of the render loop at scene time t), or one that draws nothing, which leaves every place lit.
std::vector<float> EyeColour(Part_Boxes& boxes, float t, bool ownLightPass) {
  boxes.time = t;
  if (ownLightPass) {
    PrototypeStage::Get().Frame(0.0f);
  } else {
    VREngine2* renderer = engine.Renderer;
    renderer->BeginLargeTarget();
    renderer->ResolveLargeTarget();
    renderer->BeginEyeTarget(0);
    boxes.RenderScene(&engine, false);
    renderer->ResolveEyeTarget(0);
  }
  return oxu::test::ReadTextureRGBAFloat(engine.Renderer->targets[0].framebuffer.ColorTextures[0]);
}

// The lamp lights the deck, its steps and its benches: in the light pass only what stands in the
// lamp's light (the pier and the cubes) writes the shadow map, so the wood keeps its light but for the
// small shadows of the cubes and the benches. At 1 s and 6 s of the orbit, of the wood that shows lit
// when nothing at all casts a shadow, at most a fifth is shaded by the scene's own light pass. (The moon
// square and the ground grid, drawn there with the camera's or the last cube's matrix, once laid a
// hard dark block and a hatch of lines over the deck.)
TEST(BoxesScene, TheLampLightsTheDeckWhereNoBenchOrCubeStands) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_Boxes boxes;
  stage.Load(&boxes);
  engine.MouseX2 = 0;
  oxu::test::TakeGLErrors();
  for (const float t : {1.0f, 6.0f}) {
    SCOPED_TRACE("at " + std::to_string(t) + " s");
    const std::vector<float> shadowed = EyeColour(boxes, t, true), lit = EyeColour(boxes, t, false);
    ASSERT_EQ(shadowed.size(), lit.size());
    int wood = 0, shaded = 0;
    for (size_t i = 0; i + 3 < lit.size(); i += 4) {
      // Lit wood: warm, its red well above its blue.
      if (!(lit[i] > 0.3f && lit[i] > lit[i + 2] + 0.12f)) continue;
      ++wood;
      shaded += shadowed[i] < 0.7f * lit[i];
    }
    EXPECT_GT(wood, PrototypeStage::kWidth * PrototypeStage::kHeight / 10);
    EXPECT_LT(shaded * 5, wood) << shaded << " of " << wood << " pixels of lit wood are shaded";
  }
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

// The OBJ text with its object lines left out.
std::string WithoutObjectLines(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("o ", 0) != 0) out += line + "\n";
  return out;
}

// The object line is optional: a cube written without one (as many exporters write a single mesh)
// gives the same picture of cubes.
TEST(BoxesScene, ACubeWithoutAnObjectLineDrawsAsOneWithIt) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  const std::filesystem::path mesh = stage.Root() / "meshes" / "cube.obj";
  std::ifstream in(mesh, std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string without = WithoutObjectLines(original);
  ASSERT_NE(without, original) << "the generated cube has an object line";
  auto picture = [&] {
    auto boxes = std::make_unique<Part_Boxes>();
    oxu::test::StdoutCapture quiet;
    stage.Load(boxes.get());
    for (int i = 0; i < 3; ++i) stage.Frame(0.5f);
    return stage.Picture();
  };
  const cv::Mat a = picture();
  std::ofstream(mesh, std::ios::binary | std::ios::trunc) << without;
  const cv::Mat b = picture();
  std::ofstream(mesh, std::ios::binary | std::ios::trunc) << original;
  ASSERT_TRUE(oxu::test::HasContent(a));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_LT(oxu::test::MeanDifference(a, b), 0.01);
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
