// The skies that post passes make from the picture's position, through their scenes' own post
// passes on the real driver: the walker's stars (the sky cross's horizon band), the show's video
// backdrop, the town quarter's sky and the lidar clearing's faint sky (the last two in their scenes'
// whole frames). A sky texture holding one bright column shows it where the desktop's picture lays it
// (a quarter of the cross across the screen; the video a touch zoomed), the same on a headset whose
// head is at rest; with the head turned the column goes as the scene's subject goes: across the eye
// as a thing standing in the world at that direction moves, where the scene draws its subject with
// the eye's matrices, and not at all where the scene's own camera keeps its subject on the eyes. A
// backdrop standing in the world covers the eye however far the simulated head turns: no stretch of
// the eye shows the picture's edge smeared (or the cross's squares beyond the band it reads).
//
// And the scenes that draw with matrices of their own, whole: two pictures of the eye with a known
// turn of the head between them, where each part of the picture (the subject, what stands before it,
// the backdrop) must move as the others do: as the world does, or not at all.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentGenerator.h"
#include "content/SceneContent.h"
#include "engine/Data_Interface.h"
#include "engine/HeadsetView.h"
#include "engine/VREngine2.h"
#include "math/Matrix4.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/Part_Other.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/SceneFrame.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::GLTest;
using oxu::test::LinkStatus;

constexpr int kSize = 128;
constexpr double kPi = 3.14159265358979;
// How far the simulated head turns either way, radians (platform/VRRuntime.cpp: its yaw swings by
// 0.25 sin).
constexpr double kSimulatedTurn = 0.25;

// A texture of width x height, RGBA, linear, repeating: white where `white` says, red where `red`
// says, the rest black.
GLuint SkyTexture(int width, int height, const std::function<bool(int, int)>& white,
                  const std::function<bool(int, int)>& red = nullptr) {
  std::vector<std::uint8_t> texels(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* t = &texels[4 * (static_cast<size_t>(y) * width + x)];
      if (white && white(x, y)) t[0] = t[1] = t[2] = 255;
      if (red && red(x, y)) {
        t[0] = 255;
        t[1] = t[2] = 0;
      }
      t[3] = 255;
    }
  const GLuint id = oxu::test::RGBATexture(width, height, texels.data(), GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

// A black texture but for a white column `wide` texels wide at `column`.
GLuint ColumnTexture(int width, int height, int column, int wide) {
  return SkyTexture(width, height, [=](int x, int) { return x >= column && x < column + wide; });
}

// A post pass with its scene, and where the desktop's picture shows the sky's bright column.
struct SkyCase {
  const char* name;
  // Loads the program (or the scene's programs) and sets the clock; the post pass to draw (or the
  // scene's whole frame) and how to hand it a sky texture.
  std::function<std::pair<std::function<void(Data_Interface*)>, std::function<void(GLuint)>>(VREngine2& renderer)> prepare;
  int width, height;    // the sky texture's size
  int columnTexel;      // the column's first texel and its width
  int columnWide;
  double column;        // where the desktop shows it, a share of the width
  // Whether the scene draws its subject with the eye's matrices, so that on the headset it stands in
  // the world (else its own camera keeps it on the eyes): its sky must go with it.
  bool withTheWorld;
  int least;            // the light the column adds at its brightest, at least
  // The texels that only a read beyond the picture's reach finds (the video's edge, the cross's
  // squares above and below the band); null where the sky stays on the eyes.
  std::function<bool(int, int)> beyond;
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

  // The headset's left eye as the stereo loop makes it (Entrypoint::RenderEye): a symmetric view 110
  // degrees high, the eye at the head's centre, the head turned by `yaw` radians from looking down -z
  // (a positive turn looks toward -x), the scene placed before the viewer by `view`.
  void HeadsetEye(double yaw, const oxu::HeadsetView& view = oxu::HeadsetView::At(TVector(0, 0, 0))) {
    engine_.VRMode = true;
    engine_.Eye = 0;
    const double f = 1.0 / std::tan(55.0 * kPi / 180.0), nearPlane = 0.04, farPlane = 1000.0;
    Matrix4 projection;
    for (int i = 0; i < 16; ++i) projection[i] = 0.0f;
    projection[0] = projection[5] = static_cast<float>(f);
    projection[10] = static_cast<float>(-(farPlane + nearPlane) / (farPlane - nearPlane));
    projection[11] = -1.0f;
    projection[14] = static_cast<float>(-2.0 * farPlane * nearPlane / (farPlane - nearPlane));
    // The view turns the world the other way: x' = x cos + z sin, z' = z cos - x sin.
    Matrix4 pose;
    const float c = static_cast<float>(std::cos(-yaw)), s = static_cast<float>(std::sin(-yaw));
    pose[0] = c;
    pose[2] = -s;
    pose[8] = s;
    pose[10] = c;
    renderer_.projectionLeft = projection;
    renderer_.headToEyeLeft = Matrix4();
    renderer_.hmdPose = pose;
    engine_.EyeOffset[0] = view.eyeOffset.x;
    engine_.EyeOffset[1] = view.eyeOffset.y;
    engine_.EyeOffset[2] = view.eyeOffset.z;
    engine_.EyeTurn = view.turnDegrees;
    engine_.EyeScale = view.scale;
    engine_.EyePitch = view.pitchDegrees;
    const Vector3 at(view.eyeOffset.x, view.eyeOffset.y, view.eyeOffset.z);
    const Matrix4 mvp = renderer_.EyeViewProjection(0, at, view.turnDegrees, view.scale, view.pitchDegrees);
    const Matrix4 placed = renderer_.EyeViewAt(0, at, view.turnDegrees, view.scale, view.pitchDegrees);
    const Matrix4 eyeView = renderer_.EyeView(0);
    for (int i = 0; i < 16; ++i) {
      engine_.MVP[i] = mvp[i];
      engine_.View[i] = placed[i];
      engine_.EyeView[i] = eyeView[i];
      engine_.Projection[i] = projection[i];
    }
  }

  void DesktopEye() {
    engine_.VRMode = false;
    for (int i = 0; i < 16; ++i) engine_.MVP[i] = engine_.View[i] = engine_.EyeView[i] = engine_.Projection[i] = i % 5 == 0;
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

  // The eye's finished picture after `post` (its post pass over an empty frame, nothing drawn: the
  // depth at the far plane; or the scene's whole frame): the sum of the three channels by pixel, row
  // by row from the bottom.
  std::vector<int> Posted(const std::function<void(Data_Interface*)>& post) {
    renderer_.BeginEyeTarget(0);
    renderer_.ResolveEyeTarget(0);
    post(&engine_);
    const std::vector<std::uint8_t> out =
        oxu::test::ReadTextureRGBA(renderer_.targets[VREngine2::kEyeSlotLeft].framebuffer.SpareTexture);
    std::vector<int> light(static_cast<size_t>(kSize) * kSize);
    for (size_t p = 0; p < light.size(); ++p) light[p] = out[4 * p] + out[4 * p + 1] + out[4 * p + 2];
    return light;
  }

  // Where the column shows, a share of the width: the light it adds to the sky without it (the
  // vignette and the faint sky vary across the picture) along the middle row, weighted by column.
  double PostedColumn(const SkyCase& c, const std::function<void(Data_Interface*)>& post,
                      const std::function<void(GLuint)>& sky, GLuint plain, GLuint striped) {
    sky(plain);
    const std::vector<int> without = Posted(post);
    sky(striped);
    const std::vector<int> with = Posted(post);
    const size_t row = static_cast<size_t>(kSize / 2) * kSize;
    int peak = 0;
    for (int x = 0; x < kSize; ++x) peak = std::max(peak, with[row + x] - without[row + x]);
    EXPECT_GT(peak, c.least) << "the bright column does not show";
    double sum = 0, weight = 0;
    for (int x = 0; x < kSize; ++x) {
      const int added = with[row + x] - without[row + x];
      if (added < peak / 3) continue;
      sum += (x + 0.5) * added;
      weight += added;
    }
    return weight > 0 ? sum / weight / kSize : -1.0;
  }

  VREngine2 renderer_;
  Data_Interface engine_;
};

// The backdrops made from the picture's place, each in the pass its scene draws it with.
std::vector<SkyCase> PostSkies(Part_ParticleShadow& walker, Part_Other& show, Part_LidarAOStart& town,
                               Part_DEMOLidarTree& clearing) {
  // The sky cross's horizon band: the middle third of its height, its second quarter across the screen.
  const auto offTheBand = [](int, int y) { return y < 31 || y >= 65; };
  const int videoWidth = Part_Other::kVideoWidth, videoHeight = Part_Other::kVideoHeight;
  using Prepared = std::pair<std::function<void(Data_Interface*)>, std::function<void(GLuint)>>;
  return {
      // The column a quarter of the way into the band shows a quarter of the way across (the clock at
      // 0: the band not yet drifted). The walker is drawn with the eye's matrices.
      {"the walker's stars",
       [&](VREngine2& renderer) {
         walker.renderer = &renderer;
         walker.eye = 0;
         walker.time = 0.0f;
         walker.PostShader.Load("../shaders/ParticleShadow/v_postprocess.cpp",
                                "../shaders/ParticleShadow/f_postprocessSSAO.cpp");
         EXPECT_EQ(LinkStatus(walker.PostShader.Program), GL_TRUE);
         return Prepared{[&](Data_Interface* engine) { walker.DrawPostPass(engine); },
                         [&](GLuint id) { walker.SkyTexture.Id = id; }};
       },
       256, 96, 79, 2, 0.25, true, 30, offTheBand},
      // The video zoomed by 1 / 0.94 about the middle: its column at 0.265 shows a quarter of the way
      // across, at 10 s where the backdrop shows and no credit. Its edge: the outermost two texels.
      {"the show's video backdrop",
       [&](VREngine2& renderer) {
         show.renderer = &renderer;
         show.eye = 0;
         show.time = 10.0f;
         show.PostShader.Load("../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp");
         EXPECT_EQ(LinkStatus(show.PostShader.Program), GL_TRUE);
         return Prepared{[&](Data_Interface* engine) { show.DrawPostPass(engine); },
                         [&](GLuint id) { show.VideoTextureId = id; }};
       },
       videoWidth, videoHeight, static_cast<int>(std::lround(0.265 * videoWidth)) - 2, 4, 0.25, true, 30,
       [=](int x, int y) { return x < 2 || y < 2 || x >= videoWidth - 2 || y >= videoHeight - 2; }},
      // The town quarter's sky in its scene's whole frame (an empty town, unshaken, at 10 s where
      // nothing fades): the town is drawn with the scene's own camera, on the eyes.
      {"the town quarter's sky",
       [&](VREngine2&) {
         oxu::test::StdoutCapture quiet;
         town.LoadShaders();
         quiet.Stop();
         EXPECT_EQ(LinkStatus(town.postProgram.Program), GL_TRUE);
         return Prepared{[&](Data_Interface* engine) {
                           town.time = 10.0f;
                           town.Render(engine);
                         },
                         [&](GLuint id) { town.skyTexture.Id = id; }};
       },
       256, 96, 79, 2, 0.25, false, 30, nullptr},
      // The lidar clearing's faint sky in its scene's whole frame at 45 s, after the wipe: nothing
      // drawn but the grey, which its scan, walkers and sky cube stand in the world before on the
      // headset.
      {"the lidar clearing's faint sky",
       [&](VREngine2&) {
         clearing.LoadShaders();
         EXPECT_EQ(LinkStatus(clearing.postProgram.Program), GL_TRUE);
         return Prepared{[&](Data_Interface* engine) {
                           clearing.time = 45.0f;
                           clearing.Render(engine);
                         },
                         [&](GLuint id) { clearing.skyTexture.Id = id; }};
       },
       256, 96, 79, 2, 0.25, true, 10,
       offTheBand},
  };
}

TEST_F(PostSkyGL, TheSkyShowsWhereTheDesktopLaysItAndGoesWithTheSubjectAsTheHeadTurns) {
  Part_ParticleShadow walker;
  Part_Other show;
  Part_LidarAOStart town;
  Part_DEMOLidarTree clearing;
  const double pixel = 1.0 / kSize;
  for (const SkyCase& c : PostSkies(walker, show, town, clearing)) {
    SCOPED_TRACE(c.name);
    const auto [post, sky] = c.prepare(renderer_);
    const GLuint plain = ColumnTexture(c.width, c.height, 0, 0), striped = ColumnTexture(c.width, c.height, c.columnTexel, c.columnWide);
    DesktopEye();
    EXPECT_NEAR(PostedColumn(c, post, sky, plain, striped), c.column, 1.5 * pixel) << "on the desktop";
    HeadsetEye(0.0);
    EXPECT_NEAR(PostedColumn(c, post, sky, plain, striped), c.column, 1.5 * pixel) << "on the headset, the head at rest";
    for (const double yaw : {0.15, -0.2}) {
      SCOPED_TRACE("the head turned by " + std::to_string(yaw));
      HeadsetEye(yaw);
      const double expected = c.withTheWorld ? TurnedColumn(c.column, yaw) : c.column;
      ASSERT_GT(std::fabs(TurnedColumn(c.column, yaw) - c.column), 8 * pixel);
      EXPECT_NEAR(PostedColumn(c, post, sky, plain, striped), expected, 1.5 * pixel)
          << (c.withTheWorld ? "with the world, as the subject, not with the eye" : "with the eye, as the subject");
    }
  }
  EXPECT_NO_GL_ERROR();
}

// With the head turned as far as the simulated head turns, either way, the backdrop that stands in
// the world still covers the eye with what it shows: the pixels where a texel that only a read
// beyond the picture's reach finds (its edge, the cross's squares off its band) shows make at most a
// thin line, not a stretch of the eye. At rest none shows.
TEST_F(PostSkyGL, ABackdropStandingInTheWorldCoversTheEyeWhereverTheHeadTurns) {
  Part_ParticleShadow walker;
  Part_Other show;
  Part_LidarAOStart town;
  Part_DEMOLidarTree clearing;
  for (const SkyCase& c : PostSkies(walker, show, town, clearing)) {
    if (!c.beyond) continue;
    SCOPED_TRACE(c.name);
    const auto [post, sky] = c.prepare(renderer_);
    // A black sky, and the same with the texels beyond the reach red.
    const GLuint grey = SkyTexture(c.width, c.height, nullptr);
    const GLuint marked = SkyTexture(c.width, c.height, nullptr, c.beyond);
    const auto markedShare = [&] {
      sky(grey);
      const std::vector<int> without = Posted(post);
      sky(marked);
      const std::vector<int> with = Posted(post);
      int shown = 0;
      for (size_t p = 0; p < with.size(); ++p) shown += std::abs(with[p] - without[p]) > c.least / 4;
      return static_cast<double>(shown) / with.size();
    };
    HeadsetEye(0.0);
    EXPECT_LT(markedShare(), 0.01) << "the head at rest";
    for (const double yaw : {kSimulatedTurn, -kSimulatedTurn}) {
      SCOPED_TRACE("the head turned by " + std::to_string(yaw));
      HeadsetEye(yaw);
      // Measured: none, where reads held to the edge left a fifth of the eye to the video's edge
      // (0.22) and the cross's squares showed in the corners of the stars (0.09) and the faint sky
      // (0.066).
      EXPECT_LT(markedShare(), 0.01) << "the eye shows what lies beyond the backdrop's reach";
    }
  }
  EXPECT_NO_GL_ERROR();
}

// ---- whole scenes ----

// A part of an eye's picture (a picture of its own, or the difference of two).
using Layer = std::vector<int>;

Layer Minus(const Layer& a, const Layer& b) {
  Layer d(a.size());
  for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
  return d;
}

// How a layer seen with the head at rest moved in the picture with the head turned by `yaw`: its
// difference from where the world would carry it, and from where the eye would (unmoved), each as a
// share of the layer's light. Counted where the world carries a pixel from inside the picture.
struct Moved {
  double fromTheWorld = 0, fromTheEye = 0, light = 0;
};

// A pixel's light above the film grain and the faint haze the post pass lays over the whole picture
// in screen space (the same in every frame of a scene time, whatever the head does), else 0.
int Lit(int light) { return std::abs(light) < 24 ? 0 : light; }

Moved HowItMoved(const Layer& atRest, const Layer& turned, double yaw) {
  const double f = 1.0 / std::tan(55.0 * kPi / 180.0);
  const double c = std::cos(-yaw), s = std::sin(-yaw);
  Moved m;
  double light = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The pixel's direction in the turned eye, in the eye at rest: the turn undone.
      const double dx = (2.0 * (x + 0.5) / kSize - 1.0) / f, dy = (2.0 * (y + 0.5) / kSize - 1.0) / f, dz = -1.0;
      const double wx = dx * c - dz * s, wz = dz * c + dx * s;
      if (wz >= -1e-3) continue;
      const int sx = static_cast<int>(std::floor((0.5 + 0.5 * f * wx / -wz) * kSize));
      const int sy = static_cast<int>(std::floor((0.5 + 0.5 * f * dy / -wz) * kSize));
      if (sx < 0 || sy < 0 || sx >= kSize || sy >= kSize) continue;
      const size_t p = static_cast<size_t>(y) * kSize + x;
      const int now = Lit(turned[p]), then = Lit(atRest[p]);
      m.fromTheWorld += std::abs(now - Lit(atRest[static_cast<size_t>(sy) * kSize + sx]));
      m.fromTheEye += std::abs(now - then);
      light += std::abs(now) + std::abs(then);
    }
  m.light = light;
  if (light > 0) {
    m.fromTheWorld /= light;
    m.fromTheEye /= light;
  }
  return m;
}

// A scene drawn whole on test-made content, and the parts of its picture that must move alike.
struct SceneCase {
  const char* name;
  float time;
  // The parts of the eye's picture, the head turned by `yaw`: each named, made from the scene's
  // frames with its sky and subject as the case hands them over.
  std::function<std::vector<std::pair<std::string, Layer>>(double yaw)> layers;
  bool withTheWorld;
};

// The lidar clearing played whole from a scratch tree holding the generator's own clearing, walkers
// and sky (the small content options): its scan, its two walkers, its sky cube and faint sky.
class LidarClearing {
 public:
  LidarClearing()
      : tree_(std::filesystem::current_path(), {"newresources", "c/walkers2", "c/temp"}, {}, {}) {
    content::ContentOptions options = content::ContentOptions::Tiny(tree_.Root().string());
    options.walkerFrames = Part_DEMOLidarTree::kWalkerFrames;
    const std::filesystem::path here = std::filesystem::current_path();
    oxu::test::StdoutCapture quiet;
    made_ = content::MakeSceneAssetGroup(options, "lidar scenes") &&
            content::MakeSceneAssetGroup(options, "ParticleShadow scene");
    std::filesystem::current_path(tree_.Bin());
    scene.Init();
    std::filesystem::current_path(here);
    quiet.Stop();
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  bool Made() const { return made_; }

  // Hides or shows the walkers (their frames' groups).
  void ShowWalkers(bool shown) {
    if (counts_.empty())
      for (int i = 0; i < Part_DEMOLidarTree::kWalkerFrames; ++i) counts_.push_back(scene.walkerFrames[i].groupCount);
    for (int i = 0; i < Part_DEMOLidarTree::kWalkerFrames; ++i) scene.walkerFrames[i].groupCount = shown ? counts_[i] : 0;
  }

  Part_DEMOLidarTree scene;

 private:
  oxu::test::ScratchRuntime tree_;
  bool made_ = false;
  std::vector<int> counts_;
};

TEST_F(PostSkyGL, TheSubjectAndItsBackdropTurnAlikeOnTheHeadset) {
  const GLuint black = ColumnTexture(256, 96, 0, 0);
  // Two bright columns, one on the band's second square, one on its third.
  const GLuint columns = SkyTexture(256, 96, [](int x, int) { return (x >= 90 && x < 94) || (x >= 150 && x < 154); });

  LidarClearing clearing;
  ASSERT_TRUE(clearing.Made());
  Part_DEMOLidarTree& lidar = clearing.scene;

  // The town quarter with a block of points before its camera at 10 s (its shots' close dolly).
  Part_LidarAOStart town;
  {
    oxu::test::StdoutCapture quiet;
    town.LoadShaders();
  }
  constexpr int kBlock = 40;
  town.townCloud.count = kBlock * kBlock * kBlock;
  town.townCloud.points.reset(new float[4 * static_cast<size_t>(town.townCloud.count)]);
  for (int i = 0; i < town.townCloud.count; ++i) {
    float* p = &town.townCloud.points[4 * static_cast<size_t>(i)];
    const float a = (i % kBlock) / float(kBlock), b = (i / kBlock % kBlock) / float(kBlock), d = (i / kBlock / kBlock) / float(kBlock);
    p[0] = 0.001f * (1.2f + 0.9f * a);
    p[1] = 0.001f * (-0.5f + 0.6f * b);
    p[2] = 0.001f * (1.6f + 0.9f * d);
    p[3] = 1.0f;
  }
  town.townCloud.Upload();

  const auto frame = [&](Part& scene, double yaw, const oxu::HeadsetView& view, float time) {
    HeadsetEye(yaw, view);
    return Posted([&](Data_Interface* engine) {
      scene.time = time;
      scene.finished = false;
      scene.Render(engine);
    });
  };
  const auto lidarLayers = [&](float time) {
    return [&, time](double yaw) {
      lidar.time = time;
      const oxu::HeadsetView view = lidar.HeadsetPlacement();
      lidar.skyTexture.Id = black;
      clearing.ShowWalkers(false);
      const Layer scan = frame(lidar, yaw, view, time);
      clearing.ShowWalkers(true);
      const Layer withWalkers = frame(lidar, yaw, view, time);
      lidar.skyTexture.Id = columns;
      const Layer withSky = frame(lidar, yaw, view, time);
      return std::vector<std::pair<std::string, Layer>>{
          {"the scan", scan}, {"the walkers before it", Minus(withWalkers, scan)}, {"the sky", Minus(withSky, withWalkers)}};
    };
  };
  const std::vector<SceneCase> cases = {
      // The walkers' second walk past the scan, under the sky cube: the scan's trees and ground, the
      // walkers black before them, the sky's two columns on the cube and in the faint sky. (In the
      // orbits the scan's ground, seen at a graze, looks much the same however the head turns about
      // the vertical: a turn shows too little of how it moves.)
      {"the lidar clearing at 20 s", 20.0f, lidarLayers(20.0f), true},
      {"the town quarter at 10 s", 10.0f,
       [&](double yaw) {
         const oxu::HeadsetView view = town.HeadsetPlacement();
         town.skyTexture.Id = black;
         const Layer points = frame(town, yaw, view, 10.0f);
         town.skyTexture.Id = columns;
         const Layer withSky = frame(town, yaw, view, 10.0f);
         return std::vector<std::pair<std::string, Layer>>{{"the town's points", points}, {"the sky", Minus(withSky, points)}};
       },
       false},
  };
  const double yaw = 0.2;
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto atRest = c.layers(0.0), turned = c.layers(yaw);
    for (size_t k = 0; k < atRest.size(); ++k) {
      SCOPED_TRACE(atRest[k].first);
      const Moved m = HowItMoved(atRest[k].second, turned[k].second, yaw);
      EXPECT_GT(m.light, 3000.0) << "it does not show";
      if (c.withTheWorld) {
        EXPECT_LT(m.fromTheWorld, 0.5 * m.fromTheEye)
            << "it does not stand in the world with the rest: " << m.fromTheWorld << " from where the world carries it, "
            << m.fromTheEye << " from where it stood in the eye";
      } else {
        EXPECT_LT(m.fromTheEye, 0.5 * m.fromTheWorld)
            << "it does not stay on the eyes with the rest: " << m.fromTheEye << " from where it stood in the eye, "
            << m.fromTheWorld << " from where the world carries it";
      }
    }
  }
  EXPECT_NO_GL_ERROR();
}

}  // namespace
