// The skies that post passes make from the picture's position, through their scenes' own post
// passes on the real driver: the walker's stars (the sky cross's horizon band), the show's video
// backdrop and the town quarter's sky (its pass as its scene makes it). A sky texture holding one bright column shows it where the desktop's picture lays it
// (a quarter of the cross across the screen; the video a touch zoomed), the same on a headset whose
// head is at rest; with the head turned the column moves across the eye as a thing standing in the
// world at that direction moves, not with the eye.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "scenes/Part_Other.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/SceneFrame.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GLTest;
using oxu::test::LinkStatus;

constexpr int kSize = 128;
constexpr double kPi = 3.14159265358979;

// A texture of width x height, black but for a white column `wide` texels wide at `column`.
GLuint ColumnTexture(int width, int height, int column, int wide) {
  std::vector<std::uint8_t> texels(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y)
    for (int x = column; x < column + wide; ++x) {
      std::uint8_t* t = &texels[4 * (static_cast<size_t>(y) * width + x)];
      t[0] = t[1] = t[2] = 255;
    }
  for (size_t i = 3; i < texels.size(); i += 4) texels[i] = 255;
  const GLuint id = oxu::test::RGBATexture(width, height, texels.data(), GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

// A post pass with its scene: how to load it and hand it the column, and where the desktop's
// picture shows that column (a share of the width).
struct SkyCase {
  const char* name;
  // Loads the program and sets the scene's clock; the post pass to draw, and how to hand it a sky
  // with the column or without it.
  std::function<std::pair<std::function<void(Data_Interface*)>, std::function<void(bool)>>(VREngine2& renderer)> prepare;
  double column;
};

class PostSkyGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer_.renderWidth = renderer_.renderHeight = kSize;
    for (int slot : {VREngine2::kEyeSlotLeft, VREngine2::kEyeSlotRight, VREngine2::kLargeSlot})
      ASSERT_TRUE(renderer_.CreateTarget(kSize, kSize, renderer_.targets[slot]));
    engine_.Renderer = &renderer_;
    engine_.Width = engine_.Height = kSize;
  }

  void TearDown() override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLTest::TearDown();
  }

  // The headset's eye: a symmetric view 110 degrees high, the head turned by `yaw` radians from
  // looking down -z (a positive turn looks toward -x).
  void HeadsetEye(double yaw) {
    engine_.VRMode = true;
    const double f = 1.0 / std::tan(55.0 * kPi / 180.0), nearPlane = 0.1, farPlane = 250.0;
    for (float& v : engine_.Projection) v = 0.0f;
    engine_.Projection[0] = engine_.Projection[5] = static_cast<float>(f);
    engine_.Projection[10] = static_cast<float>(-(farPlane + nearPlane) / (farPlane - nearPlane));
    engine_.Projection[11] = -1.0f;
    engine_.Projection[14] = static_cast<float>(-2.0 * farPlane * nearPlane / (farPlane - nearPlane));
    for (float& v : engine_.EyeView) v = 0.0f;
    // The view turns the world the other way: x' = x cos + z sin, z' = z cos - x sin.
    const float c = static_cast<float>(std::cos(-yaw)), s = static_cast<float>(std::sin(-yaw));
    engine_.EyeView[0] = c;
    engine_.EyeView[2] = -s;
    engine_.EyeView[8] = s;
    engine_.EyeView[10] = c;
    engine_.EyeView[5] = engine_.EyeView[15] = 1.0f;
  }

  // Where a direction that the head at rest sees at `column` (a share of the width) shows with the
  // head turned by `yaw`.
  static double TurnedColumn(double column, double yaw) {
    const double f = 1.0 / std::tan(55.0 * kPi / 180.0);
    const double x = (2.0 * column - 1.0) / f, z = -1.0;
    const double c = std::cos(-yaw), s = std::sin(-yaw);
    const double xe = x * c + z * s, ze = z * c - x * s;
    return 0.5 + 0.5 * f * xe / -ze;
  }

  // The middle row of an empty frame (nothing drawn: the depth at the far plane) posted by `post`,
  // the sum of the three channels by column.
  std::vector<int> PostedRow(const std::function<void(Data_Interface*)>& post) {
    renderer_.BeginEyeTarget(0);
    renderer_.ResolveEyeTarget(0);
    post(&engine_);
    const std::vector<std::uint8_t> out =
        oxu::test::ReadTextureRGBA(renderer_.targets[VREngine2::kEyeSlotLeft].framebuffer.SpareTexture);
    std::vector<int> light(kSize);
    for (int x = 0; x < kSize; ++x) {
      const size_t p = 4 * (static_cast<size_t>(kSize / 2) * kSize + x);
      light[x] = out[p] + out[p + 1] + out[p + 2];
    }
    return light;
  }

  // Where the column shows, a share of the width: the light it adds to the sky without it (the
  // vignette and the faint sky vary across the picture), weighted by column.
  double PostedColumn(const std::function<void(Data_Interface*)>& post, const std::function<void(bool)>& sky) {
    sky(false);
    const std::vector<int> plain = PostedRow(post);
    sky(true);
    const std::vector<int> striped = PostedRow(post);
    int peak = 0;
    for (int x = 0; x < kSize; ++x) peak = std::max(peak, striped[x] - plain[x]);
    EXPECT_GT(peak, 30) << "the bright column does not show";
    double sum = 0, weight = 0;
    for (int x = 0; x < kSize; ++x) {
      const int added = striped[x] - plain[x];
      if (added < peak / 3) continue;
      sum += (x + 0.5) * added;
      weight += added;
    }
    return weight > 0 ? sum / weight / kSize : -1.0;
  }

  VREngine2 renderer_;
  Data_Interface engine_;
};

TEST_F(PostSkyGL, TheSkyShowsWhereTheDesktopLaysItAndStandsInTheWorldAsTheHeadTurns) {
  Part_ParticleShadow walker;
  Part_Other show;
  TShader town;
  GLuint townSky = 0;
  const std::vector<SkyCase> cases = {
      // The cross's horizon band: its second face across the screen; the column a quarter of the way
      // into it shows a quarter of the way across (the clock at 0: the band not yet drifted).
      {"the walker's stars",
       [&](VREngine2& renderer) {
         walker.renderer = &renderer;
         walker.eye = 0;
         walker.time = 0.0f;
         walker.PostShader.Load("../shaders/ParticleShadow/v_postprocess.cpp",
                                "../shaders/ParticleShadow/f_postprocessSSAO.cpp");
         EXPECT_EQ(LinkStatus(walker.PostShader.Program), GL_TRUE);
         const GLuint plain = ColumnTexture(256, 96, 0, 0), striped = ColumnTexture(256, 96, 79, 2);
         return std::pair<std::function<void(Data_Interface*)>, std::function<void(bool)>>{
             [&](Data_Interface* engine) { walker.DrawPostPass(engine); },
             [&, plain, striped](bool column) { walker.SkyTexture.Id = column ? striped : plain; }};
       },
       0.25},
      // The video zoomed by 1 / 0.94 about the middle: its column at 0.265 shows a quarter of the
      // way across, at 10 s where the backdrop shows and no credit.
      {"the show's video backdrop",
       [&](VREngine2& renderer) {
         show.renderer = &renderer;
         show.eye = 0;
         show.time = 10.0f;
         show.PostShader.Load("../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp");
         EXPECT_EQ(LinkStatus(show.PostShader.Program), GL_TRUE);
         const int width = Part_Other::kVideoWidth, height = Part_Other::kVideoHeight;
         const GLuint plain = ColumnTexture(width, height, 0, 0),
                      striped = ColumnTexture(width, height, static_cast<int>(std::lround(0.265 * width)) - 2, 4);
         return std::pair<std::function<void(Data_Interface*)>, std::function<void(bool)>>{
             [&](Data_Interface* engine) { show.DrawPostPass(engine); },
             [&, plain, striped](bool column) { show.VideoTextureId = column ? striped : plain; }};
       },
       0.25},
      // The town quarter's sky: the cross's horizon band as the walker's, in the pass its scene makes
      // (unshaken, at 10 s where nothing fades).
      {"the town quarter's sky",
       [&](VREngine2& renderer) {
         town.Load("../shaders/LidarAOStart/v_postprocess.cpp", "../shaders/LidarAOStart/f_postprocessSSAO.cpp");
         EXPECT_EQ(LinkStatus(town.Program), GL_TRUE);
         const GLuint plain = ColumnTexture(256, 96, 0, 0), striped = ColumnTexture(256, 96, 79, 2);
         return std::pair<std::function<void(Data_Interface*)>, std::function<void(bool)>>{
             [&](Data_Interface* engine) {
               RenderTargetSlot* slot = renderer.BeginPostTarget(0);
               renderer.BindTargetTextures(slot, &town);
               town.SetFloat("ttime", 10.0f);
               town.SetVec3("resolution", kSize, kSize, 0.0f);
               town.SetTexture(GL_TEXTURE_2D, 34, "MyTextureSky", townSky);
               town.SetFloat("RePosX", 0.0f);
               town.SetFloat("RePosY", 0.0f);
               oxu::SetSkyFromScreen(town, *engine);
               DrawFullscreenQuad();
               renderer.EndPostTarget(0);
             },
             [&, plain, striped](bool column) { townSky = column ? striped : plain; }};
       },
       0.25},
  };
  const double pixel = 1.0 / kSize;
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [post, sky] = c.prepare(renderer_);
    engine_.VRMode = false;
    EXPECT_NEAR(PostedColumn(post, sky), c.column, 1.5 * pixel) << "on the desktop";
    HeadsetEye(0.0);
    EXPECT_NEAR(PostedColumn(post, sky), c.column, 1.5 * pixel) << "on the headset, the head at rest";
    for (const double yaw : {0.15, -0.2}) {
      SCOPED_TRACE("the head turned by " + std::to_string(yaw));
      HeadsetEye(yaw);
      const double expected = TurnedColumn(c.column, yaw);
      ASSERT_GT(std::fabs(expected - c.column), 8 * pixel);
      EXPECT_NEAR(PostedColumn(post, sky), expected, 1.5 * pixel) << "with the world, not with the eye";
    }
  }
  EXPECT_NO_GL_ERROR();
}

}  // namespace
