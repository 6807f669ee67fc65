// The two lit-model scenes: their camera and light rules, and both played in process through the
// render loop, drawing their models in the models' own colours. The statue's circling light turns
// its lit side between 30 s and 40 s (two radians), and its shadow map darkens the steps and plinth
// the blocks above shade: against the same frame drawn with an empty light pass, some of the statue
// is darker and none of it brighter.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "content/StatueAssets.h"
#include "prototypes/Part_GeometryShadowObjb.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

float Distance(const TVector& a, const TVector& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(GeometryShadowRules, CamerasFollowTheirInputs) {
  struct Case {
    const char* what;
    TVector eye, expected;
  } cases[] = {
      {"statue at rest", Part_GeometryShadowObjb::CameraEye(0, 0, 0), TVector(0, 0.1f, 0.15f)},
      {"statue, pointer a quarter turn", Part_GeometryShadowObjb::CameraEye(1.5707963f, 0, 0), TVector(0.15f, 0.1f, 0)},
      {"statue, wheel and pointer height", Part_GeometryShadowObjb::CameraEye(0, 1, 1), TVector(0, 0.195f, 0.195f)},
      {"strata at rest", Part_GeometryShadowObjbRupture::CameraEye(0, 0, 0), TVector(0, 12, 18)},
      {"strata after a quarter turn of time",
       Part_GeometryShadowObjbRupture::CameraEye(15.707963f, 0, 0), TVector(18, 12, 0)},
      {"strata, wheel -1", Part_GeometryShadowObjbRupture::CameraEye(0, 0, -1), TVector(0, 10, 15)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.eye.x, c.expected.x, 1e-4) << c.what;
    EXPECT_NEAR(c.eye.y, c.expected.y, 1e-4) << c.what;
    EXPECT_NEAR(c.eye.z, c.expected.z, 1e-4) << c.what;
  }
}

TEST(GeometryShadowRules, TheStrataCameraTurnsByItself) {
  const TVector a = Part_GeometryShadowObjbRupture::CameraEye(0, 0.3f, 0);
  const TVector b = Part_GeometryShadowObjbRupture::CameraEye(5, 0.3f, 0);
  EXPECT_GT(Distance(a, b), 1.0f);
}

TEST(GeometryShadowRules, TheStrataLightNeverSitsOnItsTarget) {
  struct Case {
    float wheel, radius, height;
  } cases[] = {{0.0f, 1.5f, 2.5f}, {1.0f, 1.5f, 2.5f}, {2.0f, 3.0f, 5.0f}, {-0.2f, -0.3f, -0.5f}};
  for (const Case& c : cases) {
    const LightCircle light = Part_GeometryShadowObjbRupture::Light(c.wheel);
    EXPECT_FLOAT_EQ(light.radius, c.radius) << c.wheel;
    EXPECT_FLOAT_EQ(light.height, c.height) << c.wheel;
    for (float t : {0.0f, 0.7f, 3.0f}) EXPECT_GT(Distance(light.EyeAt(t), TVector(0, 0, 0)), 0.1f) << c.wheel;
  }
  const LightCircle statue = Part_GeometryShadowObjb::Light();
  const TVector eye = statue.EyeAt(7.853982f);  // 0.2 t = a quarter turn
  EXPECT_NEAR(eye.x, 2.5f, 1e-4);
  EXPECT_NEAR(eye.y, 4.0f, 1e-4);
  EXPECT_NEAR(eye.z, 0.0f, 1e-4);
}

// The box of a generated mesh, every vertex passed through the scene's model transform first.
struct Box {
  TVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  TVector Corner(int k) const { return TVector(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z); }
};

Box DrawnBox(const content::ObjbMesh& mesh, float scale, float raise) {
  Box box;
  for (const content::ObjbGroup& g : mesh.groups)
    for (size_t i = 0; i + 2 < g.positions.size(); i += 3) {
      const TVector p(g.positions[i] * scale, (g.positions[i + 1] + raise) * scale, g.positions[i + 2] * scale);
      box.lo = TVector(std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z));
      box.hi = TVector(std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z));
    }
  return box;
}

// Where a box stands in a camera's view: whether the eye is outside it by more than the near plane,
// whether all its corners are in the picture, and how much of the picture's height it spans.
struct View {
  bool outside, whole;
  float heightShare;
};

View Look(const Box& box, const TVector& eye, const TVector& target, float fovDegrees, float aspect) {
  const float nearPlane = 0.01f;
  const float dx = std::max({box.lo.x - eye.x, 0.0f, eye.x - box.hi.x});
  const float dy = std::max({box.lo.y - eye.y, 0.0f, eye.y - box.hi.y});
  const float dz = std::max({box.lo.z - eye.z, 0.0f, eye.z - box.hi.z});
  View view{std::sqrt(dx * dx + dy * dy + dz * dz) > 2 * nearPlane, true, 0};
  TVector forward = target - eye, up(0, 1, 0);
  forward.Normalize();
  TVector right, trueUp;
  forward.Cross(up, right);
  right.Normalize();
  right.Cross(forward, trueUp);
  const float t = std::tan(fovDegrees * 3.14159265f / 360.0f);
  float top = -1e30f, bottom = 1e30f;
  for (int k = 0; k < 8; ++k) {
    const TVector d = box.Corner(k) - eye;
    const float z = TVector::Dot(d, forward);
    if (z <= nearPlane) {
      view.whole = false;
      continue;
    }
    const float x = TVector::Dot(d, right) / (z * t * aspect), y = TVector::Dot(d, trueUp) / (z * t);
    view.whole = view.whole && std::fabs(x) < 1 && std::fabs(y) < 1;
    top = std::max(top, y);
    bottom = std::min(bottom, y);
  }
  view.heightShare = (top - bottom) / 2;
  return view;
}

// The generated statue and strata under their scenes' own cameras, the wheel at rest: every pointer
// position and, for the strata, every moment of its turning camera sees the whole model from outside
// it, large enough to read (a model the camera stands inside, or one a few pixels high, fails).
TEST(GeometryShadowRules, TheirCamerasSeeTheGeneratedModelsWholeFromOutside) {
  const float aspect = 16.0f / 9.0f;
  const Box statue = DrawnBox(content::StatueMesh(), 1.01f, 0);
  for (float pointerY : {-1.0f, 0.0f, 1.0f, 3.0f, 5.0f})
    for (int step = 0; step < 16; ++step) {
      const float a = step * 0.3927f;
      SCOPED_TRACE(testing::Message() << "statue, pointer " << a << ", " << pointerY);
      const View view = Look(statue, Part_GeometryShadowObjb::CameraEye(a, pointerY, 0), TVector(0, 0.1f, 0), 55, aspect);
      EXPECT_TRUE(view.outside);
      EXPECT_TRUE(view.whole);
      EXPECT_GT(view.heightShare, 0.3f);
    }
  const Box strata = DrawnBox(content::StrataMesh(), 0.1f, 2.2f);
  for (float t = 0; t < 63; t += 2.5f) {
    SCOPED_TRACE(testing::Message() << "strata at " << t << " s");
    const View view = Look(strata, Part_GeometryShadowObjbRupture::CameraEye(t, 0, 0), TVector(0, 0, 0), 75, aspect);
    EXPECT_TRUE(view.outside);
    EXPECT_TRUE(view.whole);
    EXPECT_GT(view.heightShare, 0.25f);
  }
}

struct SceneCase {
  const char* name;
  bool resetsClock;
  std::function<PrototypeScene*()> make;
  float viewWheel;  // a wheel value at which the camera sees the whole model (at rest, the models fit it)
};

// Pixels of an RGBA picture whose red and blue differ: the lit models' colours are warm stone and
// cool plinth, while a model drawn in white under the grey light has red equal to blue everywhere.
int TintedPixels(const std::vector<float>& rgba) {
  int n = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += std::fabs(rgba[i] - rgba[i + 2]) > 2.5f / 255;
  return n;
}

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class LitModelPlays : public oxu::test::OnStage<::testing::TestWithParam<SceneCase>> {};

TEST_P(LitModelPlays, DrawsAShadedPictureAtAnyWheelAndActsOnSpace) {
  PrototypeStage& stage = PrototypeStage::Get();
  std::unique_ptr<PrototypeScene> scene(GetParam().make());
  const std::string loaded = stage.Load(scene.get());
  EXPECT_EQ(loaded.find("cannot"), std::string::npos) << loaded;
  oxu::test::TakeGLErrors();
  engine.Wheel = 0;
  stage.Frame();
  const cv::Mat first = stage.Picture();
  for (int i = 0; i < 3; ++i) stage.Frame();
  engine.Wheel = 0.4f;
  stage.Frame();
  const cv::Mat later = stage.Picture();
  engine.Wheel = 0;
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FALSE(scene->finished);
  ASSERT_TRUE(oxu::test::HasContent(first));
  ASSERT_TRUE(oxu::test::HasContent(later));
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.0);

  // The model in its own colours, from the mesh's colour attribute.
  engine.Wheel = GetParam().viewWheel;
  stage.Frame(0.0f);
  engine.Wheel = 0;
  int width = 0, height = 0;
  const std::vector<float> eyePicture =
      oxu::test::ReadTextureRGBAFloat(engine.Renderer->targets[0].framebuffer.ColorTextures[0], &width, &height);
  EXPECT_GT(TintedPixels(eyePicture), width * height / 100) << "the model shows its colours";

  engine.Keys[44] = true;
  const std::string output = stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_NE(output.find("f_Material1.cpp"), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1b["), std::string::npos) << "no terminal escape in redirected output";
  if (GetParam().resetsClock) {
    EXPECT_FLOAT_EQ(scene->time, 0.0f);
  } else {
    EXPECT_FLOAT_EQ(scene->time, 1.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Prototypes, LitModelPlays,
    ::testing::Values(SceneCase{"Statue", true, [] { return new Part_GeometryShadowObjb(); }, 0.0f},
                      SceneCase{"Strata", false, [] { return new Part_GeometryShadowObjbRupture(); }, 0.0f}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });


// The statue drawn with its light pass left empty (the large target only cleared): no shadow.
class StatueWithoutShadows : public Part_GeometryShadowObjb {
 public:
  void RenderScene(Data_Interface* engine, bool lightPass) override {
    if (!lightPass) Part_GeometryShadowObjb::RenderScene(engine, false);
  }
};

// Brightness (0 to 255) of each pixel of the eye target's colour picture.
std::vector<float> EyeBrightness() {
  int width = 0, height = 0;
  const std::vector<float> rgba =
      oxu::test::ReadTextureRGBAFloat(engine.Renderer->targets[0].framebuffer.ColorTextures[0], &width, &height);
  std::vector<float> brightness;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) brightness.push_back((rgba[i] + rgba[i + 1] + rgba[i + 2]) * 85.0f);
  return brightness;
}

// The statue's eye picture at scene time t, from the front, the pointer and the wheel at rest (eye
// (0, 0.1, 0.15)).
std::vector<float> StatueAt(Part_GeometryShadowObjb& scene, float t) {
  PrototypeStage& stage = PrototypeStage::Get();
  const float pointerX = engine.MouseX, pointerY = engine.MouseY;
  engine.MouseX = 0;
  engine.MouseY = 0;
  engine.Wheel = 0;
  scene.time = t;
  stage.Frame(0.0f);
  engine.Wheel = 0;
  engine.MouseX = pointerX;
  engine.MouseY = pointerY;
  return EyeBrightness();
}

// While it lives, the renderer draws at width x height instead of the stage's small size. The statue's
// light sees a field some five units across, so at the stage's size its shadow map holds the statue
// (a tenth of a unit, sized for its camera) in a handful of texels; at 1280 x 720 in some twenty, as
// a window of that size does, enough for the blocks' shadows.
class RenderSize {
 public:
  RenderSize(int width, int height) { Resize(width, height); }
  ~RenderSize() { Resize(PrototypeStage::kWidth, PrototypeStage::kHeight); }

 private:
  static void Resize(int width, int height) {
    VREngine2* r = engine.Renderer;
    r->renderWidth = width;
    r->renderHeight = height;
    const int large[2] = {VREngine2::LargeSide(width), VREngine2::LargeSide(height)};
    for (int slot : {VREngine2::kEyeSlotLeft, VREngine2::kEyeSlotRight, VREngine2::kFullSlot})
      r->CreateTarget(width, height, r->targets[slot]);
    for (int slot : {VREngine2::kLargeSlot, VREngine2::kLargeSlot2}) r->CreateTarget(large[0], large[1], r->targets[slot]);
    r->CreateTarget(VREngine2::QuarterSide(width), VREngine2::QuarterSide(height), r->targets[VREngine2::kQuarterSlot]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

class StatueLight : public oxu::test::OnStage<::testing::Test> {};

TEST_F(StatueLight, TheCirclingLightTurnsTheLitSideAndCastsTheBlocksShadows) {
  PrototypeStage& stage = PrototypeStage::Get();
  const RenderSize size(1280, 720);
  Part_GeometryShadowObjb statue;
  StatueWithoutShadows bare;
  stage.Load(&statue);
  const std::vector<float> at30 = StatueAt(statue, 30), at40 = StatueAt(statue, 40);
  stage.Load(&bare);
  const std::vector<float> bare30 = StatueAt(bare, 30);
  ASSERT_EQ(at30.size(), at40.size());
  ASSERT_EQ(at30.size(), bare30.size());

  int turned = 0, shaded = 0, brightened = 0, statuePixels = 0;
  for (size_t i = 0; i < at30.size(); ++i) {
    turned += std::fabs(at30[i] - at40[i]) > 20;
    shaded += at30[i] < bare30[i] - 20;
    brightened += at30[i] > bare30[i] + 2;
    statuePixels += bare30[i] > 2;
  }
  const int pixels = static_cast<int>(at30.size());
  EXPECT_GT(statuePixels, pixels / 20) << "the statue is in view";
  EXPECT_GT(turned, statuePixels / 5) << "the light turned two radians between 30 s and 40 s";
  EXPECT_GT(shaded, statuePixels / 100) << "the blocks' shadows fall on the statue at 30 s";
  EXPECT_LT(shaded, statuePixels / 2) << "the shadow map darkens only what the blocks shade";
  EXPECT_EQ(brightened, 0) << "a shadow map only takes light away";
}

}  // namespace
