// The rainbow scene's pure rules: the camera rows and their hand-overs, the shake and roll from the
// recorded path, the buffalo's and the herd's animation groups and windows, the herd's placements
// (repeatable whatever the generator held before), the band, billboards, smog and sky; its clock; and
// the marks its Update and its drawing print on the console. And its herd among its crowd: no person
// stands on the runners' way or in the camera's line to a runner in the picture, and in a picture
// drawn with the generated crowd and runners the runners show where they stand.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/ObjbMesh.h"
#include "content/RainbowSceneAssets.h"
#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Rainbow = Part_ParticleShadowRainbow;

void ExpectVector(const TVector& v, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

CameraPath SteadyPath(TVector position, double channel) {
  CameraPath path;
  path.positions.assign(4, position);
  path.channel1.assign(4, channel);
  return path;
}

TVector World(const TMat4& placement, const content::V3& p) {
  const TVec3 w = placement * TVec3(p.x, p.y, p.z);
  return TVector(w.x, w.y, w.z);
}

// A runner as the scene places it at t: its nose, the top of its back and its hip, in the world.
struct RunnerAt {
  TVector nose, back, hip;
};

std::vector<RunnerAt> RunnersAt(float t) {
  TMat4 placements[Rainbow::kHerdSize];
  Rainbow::HerdPlacements(t, placements);
  std::vector<RunnerAt> runners;
  for (int j = 0; j < Rainbow::kHerdSize; ++j) {
    const content::RunnerPose pose = content::CheetahPose(Rainbow::HerdGroup(j, t), Rainbow::kCheetahFrames);
    runners.push_back({World(placements[j], pose.nose), World(placements[j], pose.spineTop), World(placements[j], pose.hip)});
  }
  return runners;
}

// Where p falls in a 16:9 picture from `camera` (x and y from -1 to 1 across it), or false when it is
// behind the eye.
bool InPicture(const Rainbow::Camera& camera, const TVector& p, float* x = nullptr, float* y = nullptr) {
  TVector forward = camera.target - camera.eye;
  forward.Normalize();
  TVector right = forward.Cross(TVector(0, 1, 0));
  right.Normalize();
  const TVector up = right.Cross(forward);
  const TVector d = p - camera.eye;
  const float depth = TVector::Dot(d, forward);
  if (depth <= 0.1f) return false;
  const float halfHeight = std::tan(camera.fovDegrees * 0.5f * 3.14159265f / 180.0f);
  const float px = TVector::Dot(d, right) / (depth * halfHeight * 16.0f / 9.0f), py = TVector::Dot(d, up) / (depth * halfHeight);
  if (x) *x = px;
  if (y) *y = py;
  return std::fabs(px) < 1.0f && std::fabs(py) < 1.0f;
}

// The ground distance from (x, z) to the segment a to b.
float GroundDistance(float x, float z, const TVector& a, const TVector& b) {
  const float dx = b.x - a.x, dz = b.z - a.z, length2 = dx * dx + dz * dz;
  const float along = length2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / length2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(a.x + dx * along - x, a.z + dz * along - z);
}

// Whether a person of `height` standing at (x, z), `reach` round their middle, cuts the line from the
// eye to p.
bool Hides(const content::CrowdFigure& person, float reach, const TVector& eye, const TVector& p) {
  for (int k = 0; k <= 400; ++k) {
    const float s = k / 400.0f;
    const TVector at = eye + (p - eye) * s;
    if (at.y < person.height && std::hypot(at.x - person.x, at.z - person.z) < reach) return true;
  }
  return false;
}

}  // namespace

TEST(RainbowCamera, EachRowHoldsItsWindowAndHandsOverAtItsEdge) {
  struct Case {
    float t;
    float wheel;
    TVector eye, target;
  };
  const Case cases[] = {
      // Before the first blend starts the eye stands right of the target; the bob is in its low half.
      {0.25f, 0.0f, {1.15f, 1.45f, -1.0f}, {0.0f, 1.3f, -1.0f}},
      // The second row: the eye rises beside the target on the x axis.
      {10.0f, 0.0f, {15.4f, 2.1f, 0.0f}, {0.0f, 2.1f, 0.0f}},
      // The third row starts at 14 on a circle of 15.6 about the centre, 4 high.
      {14.0f, 0.0f, {-12.5979f, 4.0f, 9.2007f}, {0.0f, 2.0f, 0.0f}},
      // The wheel row, long after the scene ends.
      {427.0f, 0.0f, {0.0f, 5.0f, 20.0f}, {0.0f, 1.0f, 0.0f}},
  };
  const CameraPath none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Rainbow::Camera camera = Rainbow::CameraAt(c.t, c.wheel, none);
    ExpectVector(camera.eye, c.eye.x, c.eye.y, c.eye.z, 2e-3f);
    ExpectVector(camera.target, c.target.x, c.target.y, c.target.z, 2e-3f);
    ExpectVector(camera.up, 0, 1, 0);
    EXPECT_EQ(camera.fovDegrees, 45.0f);
  }
}

TEST(RainbowCamera, ShakeLiftsTheTargetAndRollsByTheRecordedPath) {
  const float t = 20.0f;
  const double amplitude = 0.7 * 0.00047502;
  const Rainbow::Camera still = Rainbow::CameraAt(t, 0.0f, CameraPath());
  const Rainbow::Camera shaken = Rainbow::CameraAt(t, 0.0f, SteadyPath(TVector(0, 1, 0), 0.0));
  EXPECT_NEAR(shaken.target.y - still.target.y, amplitude, 1e-7);
  ExpectVector(shaken.up, 0, 1, 0);
  const Rainbow::Camera rolled = Rainbow::CameraAt(t, 0.0f, SteadyPath(TVector(0, 0, 0), 1000.0));
  EXPECT_NEAR(rolled.up.x, 0.3 * std::sin(1000.0 * 1.7188733375604615 * amplitude), 1e-6);
}

TEST(RainbowBuffalo, StepsDownThroughItsTwentyNineGroupsThirtyEightTimesASecond) {
  const struct {
    float t;
    int group;
  } cases[] = {{0.0f, 28}, {0.03f, 27}, {0.75f, 0}, {0.77f, 28}, {20.0f, 28 - (760 % 29)}};
  for (const auto& c : cases) EXPECT_EQ(Rainbow::BuffaloGroup(c.t), c.group) << c.t;
  EXPECT_TRUE(Rainbow::BuffaloVisible(20.49f));
  EXPECT_FALSE(Rainbow::BuffaloVisible(20.5f));
}

TEST(RainbowBuffalo, StandsUntil14ThenWalksTowardsTheCentre) {
  ExpectVector(Rainbow::BuffaloPosition(14.0f), 0.0f, 0.2f, 0.0f);
  const TVector walking = Rainbow::BuffaloPosition(15.0f);
  EXPECT_FLOAT_EQ(walking.y, 0.4f);
  EXPECT_NEAR(walking.z, 30.4f, 0.3001f);
  EXPECT_NEAR(Rainbow::BuffaloPosition(18.2f).z, 0.0f, 0.7f);
}

TEST(RainbowHerd, RunsJustAfter6UntilItReaches21Point2) {
  const struct {
    float t;
    bool visible;
  } cases[] = {{6.0f, false}, {6.01f, true}, {21.19f, true}, {21.2f, false}};
  for (const auto& c : cases) EXPECT_EQ(Rainbow::HerdVisible(c.t), c.visible) << c.t;
  for (int j = 0; j < Rainbow::kHerdSize; ++j) {
    EXPECT_GE(Rainbow::HerdGroup(j, 7.3f), 0);
    EXPECT_LT(Rainbow::HerdGroup(j, 7.3f), Rainbow::kCheetahFrames);
  }
  EXPECT_EQ(Rainbow::HerdGroup(0, 1.0f), 275 % 160);
  EXPECT_EQ(Rainbow::HerdGroup(1, 0.0f), 825 % 160);
}

TEST(RainbowHerd, PlacementsAreTheSameWhateverTheGeneratorHeldBefore) {
  TMat4 first[Rainbow::kHerdSize];
  TMat4 second[Rainbow::kHerdSize];
  oxu::SeedRandom(7);
  Rainbow::HerdPlacements(9.0f, first);
  for (int i = 0; i < 11; ++i) RandomUnit();
  Rainbow::HerdPlacements(9.0f, second);
  for (int j = 0; j < Rainbow::kHerdSize; ++j)
    for (int e = 0; e < 16; ++e) EXPECT_EQ(first[j].m[e], second[j].m[e]) << j << " " << e;
}

TEST(RainbowHerd, At14TheLateSpreadAppliesButTheRunStartsJustAfter) {
  TMat4 at14[Rainbow::kHerdSize];
  TMat4 after[Rainbow::kHerdSize];
  Rainbow::HerdPlacements(14.0f, at14);
  Rainbow::HerdPlacements(14.01f, after);
  for (int j = 0; j < Rainbow::kHerdSize; ++j) {
    SCOPED_TRACE(j);
    EXPECT_GE(at14[j].m[3], -2.6f - 1e-4f);
    EXPECT_LE(at14[j].m[3], 2.4f + 1e-4f);
    EXPECT_LT(at14[j].m[11], 20.0f);   // no run-up offset yet
    EXPECT_GT(after[j].m[11], 38.0f);  // 30.4 and more ahead
  }
}

TEST(RainbowBand, FadesInBy2Point5AndOutFrom25Point5To29Point5) {
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(0.0f), EaseCurve(0.375f, 3.0f));
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(2.5f), 1.0f);
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(25.5f), 1.0f);
  EXPECT_FLOAT_EQ(Rainbow::BandIntensity(29.5f), 0.0f);
  ExpectVector(Rainbow::BandColour(0.0f), 1, 1, 1);
  ExpectVector(Rainbow::BandColour(2.0f), 0.063f, 0.0665f, 0.084f);
}

TEST(RainbowBillboards, CityMoonSmogAndSkyChangeAt14) {
  EXPECT_EQ(Rainbow::CityX(13.99f), -170.0f);
  EXPECT_EQ(Rainbow::CityX(14.0f), 170.0f);
  EXPECT_EQ(Rainbow::MoonX(13.99f), -165.0f);
  EXPECT_EQ(Rainbow::MoonX(14.0f), 165.0f);
  const struct {
    int i;
    float t, x;
  } smog[] = {{0, 0.0f, -7.0f}, {39, 0.0f, 6.65f}, {0, 14.0f, 0.4f}, {1, 14.0f, 0.2f}, {39, 20.0f, -7.4f}};
  for (const auto& c : smog) EXPECT_NEAR(Rainbow::SmogX(c.i, c.t), c.x, 1e-5f) << c.i << " " << c.t;
  const struct {
    float t, wheel, degrees;
  } sky[] = {{5.0f, 0.0f, 422.0f}, {10.0f, 0.0f, 16.5f}, {14.0f, 0.0f, -72.0f}, {14.0f, 0.2f, -70.0f}};
  for (const auto& c : sky) EXPECT_NEAR(Rainbow::SkyDegrees(c.t, c.wheel), c.degrees, 1e-4f) << c.t;
}

TEST(RainbowClock, RunsATenthFastAndFinishesOncePast33Point2) {
  Rainbow scene;
  scene.sceneFpsLog.opened = true;  // no log file from the test
  Data_Interface state;
  const struct {
    float start, step;
    float after;
    bool finished;
  } cases[] = {
      {0.0f, 0.5f, 0.55f, false},
      {30.0f, 2.0f, 32.2f, false},
      // The end is tested on the clock widened to double: 33.2 in single precision lies just past it.
      {33.2f, 0.0f, 33.2f, true},
      {33.0f, 0.5f, 33.55f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    scene.time = c.start;
    scene.finished = false;
    const int frames = scene.frameCount;
    state.DeltaTime = c.step;
    oxu::test::StdoutCapture quiet;
    scene.Update(&state);
    quiet.Stop();
    EXPECT_FLOAT_EQ(scene.time, c.after);
    EXPECT_FLOAT_EQ(scene.deltaTime, static_cast<float>(c.step * 1.1));
    EXPECT_EQ(scene.frameCount, frames + 1);
    EXPECT_EQ(scene.finished, c.finished);
  }
}

// The herd runs through the crowd: over the whole run, as the scene's camera and placements move it,
// no person stands on a runner's way, and none stands in the camera's line to the top of a runner's
// back while that runner is in the picture.
TEST(RainbowHerd, NoPersonStandsOnTheRunnersWayOrInTheCamerasLineToThem) {
  const std::vector<content::CrowdFigure> crowd = content::CrowdLayout();
  ASSERT_EQ(crowd.size(), static_cast<size_t>(content::kCrowdSize));
  const CameraPath none;
  int seen[Rainbow::kHerdSize] = {};
  for (float t = 6.03f; t < 21.2f; t += 0.1f) {
    ASSERT_TRUE(Rainbow::HerdVisible(t));
    const Rainbow::Camera camera = Rainbow::CameraAt(t, 0.0f, none);
    const std::vector<RunnerAt> runners = RunnersAt(t);
    for (int j = 0; j < Rainbow::kHerdSize; ++j) {
      const RunnerAt& r = runners[j];
      const bool inPicture = InPicture(camera, r.back);
      seen[j] += inPicture ? 1 : 0;
      for (size_t p = 0; p < crowd.size(); ++p) {
        const content::CrowdFigure& person = crowd[p];
        ASSERT_GT(GroundDistance(person.x, person.z, r.nose, r.hip), 0.4f)
            << "person " << p << " at (" << person.x << ", " << person.z << ") on runner " << j << "'s way at " << t;
        if (inPicture) {
          ASSERT_FALSE(Hides(person, 0.3f, camera.eye, r.back))
              << "person " << p << " at (" << person.x << ", " << person.z << ") hides runner " << j << " at " << t;
        }
      }
    }
  }
  // Every runner is in the picture for a while (about a second at the least).
  for (int j = 0; j < Rainbow::kHerdSize; ++j) EXPECT_GT(seen[j], 10) << j;
}

class RainbowSceneGL : public oxu::test::GLTest {};

// Update prints "1" as it starts, "0" once the clock has moved and "2" at its end; RenderScene prints
// "3" before it draws anything.
TEST_F(RainbowSceneGL, UpdateAndRenderSceneMarkTheirStepsOnTheConsole) {
  Rainbow scene;
  scene.sceneFpsLog.opened = true;
  scene.compute.SetSize(16, 16);
  Data_Interface state;
  state.DeltaTime = 0.5f;
  state.Width = oxu::test::GLTestContext::kWidth;
  state.Height = oxu::test::GLTestContext::kHeight;
  {
    oxu::test::StdoutCapture quiet;
    scene.LoadShaders();
    quiet.Stop();
  }
  oxu::test::StdoutCapture update;
  scene.Update(&state);
  EXPECT_EQ(update.Stop(), "========= 1\n========= 0\n========= 2\n");
  oxu::test::StdoutCapture draw;
  scene.RenderScene(&state, false);
  const std::string drawn = draw.Stop();
  EXPECT_EQ(drawn.rfind("========= 3\n", 0), 0u) << drawn;
  EXPECT_NO_GL_ERROR();
  glUseProgram(0);
}

// The generated crowd and runners drawn by the scene at 19 s, when all five runners are in the picture
// among the people (the crowd sampled on the scene's own 2024 x 2024 grid), once without the herd's mesh
// and once with it: around every runner's back the two pictures differ.
TEST_F(RainbowSceneGL, TheRunnersShowAmongTheCrowd) {
  constexpr int kWidth = 320, kHeight = 180;
  constexpr float kTime = 19.0f;
  const int grid = Rainbow::kGridSize;
  oxu::test::TempDir folder;
  const std::string people = folder.File("people.objb"), runners = folder.File("cheetah2.objb");
  ASSERT_TRUE(content::WriteObjb(people, content::BuildCrowd(116, int64_t{grid} * grid, 1.02, 0.3f)));
  ASSERT_TRUE(content::WriteObjb(runners, content::BuildCheetahRun(Rainbow::kCheetahFrames, 0.3f)));

  Rainbow scene;
  Data_Interface state;
  state.Width = kWidth;
  state.Height = kHeight;
  state.DeltaTime = 0.5f;
  scene.currentEngine = &state;
  scene.compute.SetSize(grid, grid);
  {
    oxu::test::StdoutCapture quiet;
    scene.LoadShaders();
    scene.sources[0].Allocate(grid, grid);
    oxu::SeedRandom(42342);
    ASSERT_TRUE(scene.sources[0].LoadAndSample(people, grid, grid, 116, 1, TVector(1, 1, 1), TVector(-1000, 0, -1000),
                                               TVector(10000, 1000, 1000), -1.0f));
    scene.sources[0].Upload(grid, grid);
    quiet.Stop();
  }
  scene.time = kTime;
  scene.deltaTime = 0.55f;
  const Rainbow::Camera camera = Rainbow::CameraAt(kTime, 0.0f, CameraPath());
  state.SetCamera(camera.eye, camera.target, camera.up, camera.fovDegrees);
  scene.UpdateParticles();

  GLuint framebuffer = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, kWidth, kHeight);
  auto draw = [&] {
    oxu::test::StdoutCapture quiet;
    scene.RenderScene(&state, false);
    quiet.Stop();
    glFinish();
    return oxu::test::ReadPixelsRGBA(0, 0, kWidth, kHeight);
  };
  const std::vector<uint8_t> without = draw();
  {
    oxu::test::StdoutCapture quiet;
    ASSERT_TRUE(scene.cheetahMesh.LoadObjb(runners, 1.0f, false));
  }
  const std::vector<uint8_t> with = draw();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glUseProgram(0);
  EXPECT_NO_GL_ERROR();

  // The crowd is there: the picture below the horizon is not empty.
  int crowdPixels = 0;
  for (size_t i = 0; i < without.size(); i += 4) crowdPixels += (without[i] + without[i + 1] + without[i + 2] > 60) ? 1 : 0;
  EXPECT_GT(crowdPixels, kWidth * kHeight / 5);

  const std::vector<RunnerAt> herd = RunnersAt(kTime);
  for (int j = 0; j < Rainbow::kHerdSize; ++j) {
    SCOPED_TRACE(j);
    float x = 0, y = 0;
    ASSERT_TRUE(InPicture(camera, herd[j].back, &x, &y));
    const int cx = static_cast<int>((x * 0.5f + 0.5f) * kWidth), cy = static_cast<int>((y * 0.5f + 0.5f) * kHeight);
    int changed = 0;
    for (int py = std::max(0, cy - 4); py <= std::min(kHeight - 1, cy + 4); ++py)
      for (int px = std::max(0, cx - 6); px <= std::min(kWidth - 1, cx + 6); ++px) {
        const size_t i = 4 * (static_cast<size_t>(py) * kWidth + px);
        int difference = 0;
        for (int c = 0; c < 3; ++c) difference += std::abs(static_cast<int>(with[i + c]) - static_cast<int>(without[i + c]));
        changed += difference > 30 ? 1 : 0;
      }
    EXPECT_GE(changed, 6) << "runner " << j << " at pixel (" << cx << ", " << cy << ")";
  }
}
