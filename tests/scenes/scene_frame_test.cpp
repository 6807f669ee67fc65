// The pure rules of the particle scenes: the camera shake's record, the clock step of Update (log
// before or after the step, scaled steps, the end test), the walk cycle's frames, the depth
// recording's playback order and texels, and the scripted cameras.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "assets/CameraPath.h"
#include "engine/Data_Interface.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "scenes/SceneFrame.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CameraShake, PicksTheRecordOfTheClockAndNothingOnShortPaths) {
  struct Case {
    float t;
    uint64_t records;
    bool some;
    uint64_t record;
  };
  // (int)(35 t - 76) widened to 64 bits: -76 wraps to 2^64 - 76, whose remainder by 100 is 40.
  const Case cases[] = {
      {0.0f, 0, false, 0},   {5.0f, 1, false, 0},    {3.0f, 101, true, 29}, {0.0f, 101, true, 40},
      {2.5f, 11, true, 1},   {100.0f, 2, true, 0},   {2.2f, 5, true, 1},    {-1.0f, 1001, true, (~0ull - 110) % 1000},
  };
  for (const Case& c : cases) {
    const std::optional<uint64_t> record = oxu::CameraShakeRecord(c.t, c.records);
    ASSERT_EQ(record.has_value(), c.some) << "t " << c.t << " records " << c.records;
    if (c.some) {
      EXPECT_EQ(*record, c.record) << "t " << c.t << " records " << c.records;
    }
  }
}

TEST(CameraShake, OffsetScalesTheChosenRecordAndIsZeroWithoutAPath) {
  CameraPath path;
  TVector none = oxu::CameraShakeOffset(path, 3.0f, 1, 1, 1);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  path.positions = {TVector(1, 2, 3), TVector(4, 5, 6), TVector(7, 8, 9)};
  // t = 3: record 29 mod 2 = 1.
  const TVector offset = oxu::CameraShakeOffset(path, 3.0f, 0.5f, 2.0f, 0.0f);
  EXPECT_FLOAT_EQ(offset.x, 2.0f);
  EXPECT_FLOAT_EQ(offset.y, 10.0f);
  EXPECT_FLOAT_EQ(offset.z, 0.0f);
}

// A scene body that only keeps the base fields.
class ClockScene : public Part {
 public:
  void Render(Data_Interface*) override {}
  void Update(Data_Interface*) override {}
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override {}
  void PostInit() override {}
};

TEST(ScrubClock, TheButtonSetsTheClockFromTheCursorAndTheFloorHoldsEveryFrame) {
  struct Case {
    bool button;
    float mouseX, time, expected;
  } cases[] = {
      {true, 1.0f, 30.0f, 40.0f},   {true, -2.0f, 30.0f, -10.0f}, {true, -0.1f, 30.0f, -4.0f},
      {false, 1.0f, 30.0f, 30.0f},  {false, 1.0f, -12.0f, -10.0f}, {false, 0.0f, std::nanf(""), -10.0f},
  };
  Data_Interface engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.mouseX << " " << c.time);
    ClockScene scene;
    scene.mouseX = c.mouseX;
    scene.time = c.time;
    engine.LeftButton = c.button;
    oxu::ScrubClock(scene, &engine, 40.0f, -10.0f);
    EXPECT_FLOAT_EQ(scene.time, c.expected);
    EXPECT_FALSE(engine.LeftButton);
  }
}

TEST(RenderAspect, IsOneUntilTheRenderSizeIsKnown) {
  Data_Interface engine;
  engine.Width = 1280;
  engine.Height = 720;
  EXPECT_DOUBLE_EQ(oxu::RenderAspect(engine), 1280.0 / 720.0);
  engine.Height = 0;
  EXPECT_DOUBLE_EQ(oxu::RenderAspect(engine), 1.0);
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The post passes' sky map: on the desktop exactly the identity, whatever the camera (the desktop's
// pictures stay as they were); on the headset the identity with the head at rest, and with the head
// turned about the vertical it takes the eye's pixel of a direction to where the head at rest sees
// that direction.
TEST(SkyFromScreen, IsTheIdentityOnTheDesktopAndUndoesTheHeadsTurnOnTheHeadset) {
  Data_Interface engine;
  engine.Width = 640;
  engine.Height = 360;
  engine.SetCamera(TVector(13, 0.5f, 0), TVector(0, 0.5f, 0), TVector(0, 1, 0), 55.0f);
  for (float& v : engine.EyeView) v = 0.3f;
  const std::array<float, 16> desktop = oxu::SkyFromScreen(engine);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(desktop[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

  engine.VRMode = true;
  // An eye a little off-centre (its projection asymmetric), the head turned by `yaw` about y.
  for (float& v : engine.Projection) v = 0.0f;
  engine.Projection[0] = 0.7f;
  engine.Projection[5] = 0.63f;
  engine.Projection[8] = 0.05f;
  engine.Projection[10] = -1.0f;
  engine.Projection[11] = -1.0f;
  engine.Projection[14] = -0.2f;
  const auto project = [&](double x, double y, double z) {
    const float* p = engine.Projection;
    const double w = -z;
    return std::pair{0.5 + 0.5 * (p[0] * x + p[8] * z) / w, 0.5 + 0.5 * (p[5] * y + p[9] * z) / w};
  };
  for (const double yaw : {0.0, 0.25, -0.4}) {
    SCOPED_TRACE(yaw);
    for (float& v : engine.EyeView) v = 0.0f;
    const float c = static_cast<float>(std::cos(yaw)), s = static_cast<float>(std::sin(yaw));
    engine.EyeView[0] = engine.EyeView[10] = c;
    engine.EyeView[2] = -s;
    engine.EyeView[8] = s;
    engine.EyeView[5] = engine.EyeView[15] = 1.0f;
    const std::array<float, 16> m = oxu::SkyFromScreen(engine);
    for (const auto& [x, y] : {std::pair{0.1, 0.2}, std::pair{-0.3, -0.1}, std::pair{0.0, 0.4}}) {
      // The direction (x, y, -1) in tracking space, as the turned eye sees it and as the head at rest does.
      const double ex = c * x - s, ez = -c - s * x;
      const auto [u, v] = project(ex, y, ez);
      const auto [u0, v0] = project(x, y, -1.0);
      const double hx = m[0] * u + m[4] * v + m[8], hy = m[1] * u + m[5] * v + m[9], hz = m[2] * u + m[6] * v + m[10];
      EXPECT_NEAR(hx / hz, u0, 1e-5);
      EXPECT_NEAR(hy / hz, v0, 1e-5);
    }
  }
}

TEST(SceneClockStep, LogsBeforeOrAfterTheStepScalesItAndFinishesPastTheLimit) {
  struct Case {
    const char* name;
    float start, step;
    oxu::SceneClock clock;
    float timeAfter;
    bool finished;
    float loggedTime;
  };
  const Case cases[] = {
      // The walker and Kinect scenes: the log line carries the clock before the step.
      {"before the step", 26.5f, 0.25f, {1.0f, 27.0f, false}, 26.75f, false, 26.5f},
      {"exactly at the limit is not past it", 26.75f, 0.25f, {1.0f, 27.0f, false}, 27.0f, false, 26.75f},
      {"past the limit", 26.875f, 0.25f, {1.0f, 27.0f, false}, 27.125f, true, 26.875f},
      // The statue scene: 1.1 times the step, the clock after it in the log.
      {"scaled, after the step", 17.0f, 0.25f, {1.1f, 17.2f, true}, 17.275f, true, 17.275f},
      {"scaled, short of the limit", 16.5f, 0.5f, {1.1f, 17.2f, true}, 17.05f, false, 17.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oxu::test::TempDir folder;
    const std::string log = folder.File("scene.fps");
    Data_Interface engine;
    engine.DeltaTime = c.step;
    engine.MouseX = 0.5f;
    engine.MouseY = -0.25f;
    ClockScene scene;
    scene.time = c.start;
    {
      FpsLogger logger;
      oxu::SceneClockStep(scene, &engine, logger, log, c.clock);
    }
    EXPECT_FLOAT_EQ(scene.time, c.timeAfter);
    EXPECT_EQ(scene.finished, c.finished);
    EXPECT_EQ(scene.frameCount, 1);
    EXPECT_FLOAT_EQ(scene.deltaTime, c.step * c.clock.scale);
    EXPECT_EQ(scene.engine, &engine);
    EXPECT_FLOAT_EQ(scene.mouseX, 0.5f);
    EXPECT_FLOAT_EQ(scene.mouseY, -0.25f);
    EXPECT_NEAR(std::stof(FirstLine(log)), c.loggedTime, 1e-4f);
  }
}

TEST(SceneClockStep, AFinishedSceneKeepsCountingAndStaysFinished) {
  Data_Interface engine;
  engine.DeltaTime = 0.5f;
  ClockScene scene;
  scene.time = 40.0f;
  scene.finished = true;
  FpsLogger logger;
  oxu::test::TempDir folder;
  oxu::SceneClockStep(scene, &engine, logger, folder.File("a.fps"), {1.0f, 27.0f, false});
  scene.time = 0.0f;  // the reload key sets the clock back; finished stays
  oxu::SceneClockStep(scene, &engine, logger, folder.File("a.fps"), {1.0f, 27.0f, false});
  EXPECT_TRUE(scene.finished);
  EXPECT_EQ(scene.frameCount, 2);
}

TEST(WalkCycle, FramesOfBothPassesFollowTheClock) {
  struct Case {
    float t;
    int first, second;
  };
  // First frame of the scene (-4.5): 2398 mod 56 = 46 and 2425 mod 56 = 17.
  const Case cases[] = {{-4.5f, 46, 17}, {0.0f, 2524 % 56, 2556 % 56}, {1.0f, 2552 % 56, 2585 % 56}, {27.0f, 3280 % 56, 3339 % 56}};
  for (const Case& c : cases) {
    EXPECT_EQ(Part_ParticleShadow::WalkerFrameOfFirstPass(c.t), c.first) << "t " << c.t;
    EXPECT_EQ(Part_ParticleShadow::WalkerFrameOfSecondPass(c.t), c.second) << "t " << c.t;
  }
  // Every frame of the cycle comes round within two seconds of each pass.
  bool seen[2][56] = {};
  for (float t = 0.0f; t < 2.0f; t += 0.004f) {
    seen[0][Part_ParticleShadow::WalkerFrameOfFirstPass(t)] = true;
    seen[1][Part_ParticleShadow::WalkerFrameOfSecondPass(t)] = true;
  }
  for (int k = 0; k < 56; ++k) EXPECT_TRUE(seen[0][k] && seen[1][k]) << "frame " << k;
  EXPECT_EQ(Part_ParticleShadow::WalkerPath(1), "c://walkers2//mesh.0001.objb");
  EXPECT_EQ(Part_ParticleShadow::WalkerPath(56), "c://walkers2//mesh.0056.objb");
}

TEST(DepthPlayback, NextFrameWrapsAndKeepsNegativeIndicesInTheList) {
  struct Case {
    int frame;
    size_t count;
    int next;
  };
  const Case cases[] = {
      {0, 6, 1},     {5, 6, 0},    // frames 175 to 180 present: six entries, cycling
      {-75, 100, 26},              // after the reload key: (-74 + 1000) mod 100
      {-75, 6, 2},                 // -14 taken as 2^64 - 14
      {0, 1, 0},     {-75, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Part_KinectEffect::NextDepthFrame(c.frame, c.count), c.next) << c.frame << " of " << c.count;
  }
}

TEST(DepthPlayback, ClockAdvancesOneFrameWhenPastOne) {
  float clock = 0.0f;
  int frame = 0;
  // A step of 0.05 s adds 0.9 of a frame: the second call moves on and keeps 0.8.
  EXPECT_FALSE(Part_KinectEffect::AdvanceDepthClock(clock, frame, 10, 0.05f));
  EXPECT_NEAR(clock, 0.9f, 1e-6f);
  EXPECT_TRUE(Part_KinectEffect::AdvanceDepthClock(clock, frame, 10, 0.05f));
  EXPECT_NEAR(clock, 0.8f, 1e-5f);
  EXPECT_EQ(frame, 1);
  // A long step still moves on one frame only.
  EXPECT_TRUE(Part_KinectEffect::AdvanceDepthClock(clock, frame, 10, 1.0f));
  EXPECT_EQ(frame, 2);
  EXPECT_NEAR(clock, 17.8f, 1e-4f);
}

TEST(DepthPlayback, TexelsCarryFlowAndDepthAndPathsTheirNumbers) {
  struct Case {
    uint8_t depth[3], velocity[3];
    float expected[3];
  };
  const Case cases[] = {
      {{0, 0, 77}, {128, 128, 0}, {0.0f, 0.0f, 0.0f}},
      {{0x34, 0x12, 0}, {192, 64, 9}, {0.5f, -0.5f, 0x1234 / 256.0f}},
      {{255, 255, 255}, {255, 0, 0}, {127.0f / 128.0f, -1.0f, 65535.0f / 256.0f}},
  };
  for (const Case& c : cases) {
    float texel[3];
    Part_KinectEffect::PackDepthTexel(c.depth, c.velocity, texel);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(texel[k], c.expected[k]);
  }
  EXPECT_EQ(Part_KinectEffect::DepthPath(175), "..//newresources//3//D_00175.tiff");
  EXPECT_EQ(Part_KinectEffect::VelocityPath(639), "..//newresources//3//Dv00639.tiff");
}

TEST(SceneCameras, FollowTheirScripts) {
  const Part_ParticleShadowSkull::Camera start = Part_ParticleShadowSkull::CameraAt(0.0f);
  EXPECT_NEAR(start.eye.x, -0.849f, 1e-3f);
  EXPECT_NEAR(start.eye.y, 1.8f, 1e-6f);
  EXPECT_NEAR(start.eye.z, 8.458f, 1e-3f);
  EXPECT_NEAR(start.target.y, 1.8f, 1e-6f);
  EXPECT_NEAR(start.fovDegrees, 51.39f, 0.01f);
  EXPECT_NEAR(Part_ParticleShadowSkull::CameraAt(4.0f).fovDegrees, 40.0f, 1e-4f);
  EXPECT_NEAR(Part_ParticleShadowSkull::CameraAt(10.0f).eye.y, 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ(Part_ParticleShadowSkull::SmogSliceDepth(0, 0.0f), 1.5f);
  EXPECT_FLOAT_EQ(Part_ParticleShadowSkull::SmogSliceDepth(19, 0.0f), 5.3f);
  EXPECT_FLOAT_EQ(Part_ParticleShadowSkull::SmogSliceDepth(0, 0.2f), 1.7f);

  struct Shot {
    float t;
    float eye[3], target[3];
  };
  const Shot shots[] = {
      {12.9f, {13, 0.5f, 0}, {0, 0.5f, 0}},
      {13.0f, {8, 0.5f, -3.0f}, {0, 0.5f, -3.0f}},
      {13.5f, {8, 0.5f, -2.8f}, {0, 0.5f, -2.8f}},
      {16.0f, {13, 0.5f, 0}, {0, 0.5f, 0}},
  };
  for (const Shot& s : shots) {
    const Part_ParticleShadow::Camera c = Part_ParticleShadow::CameraAt(s.t);
    EXPECT_NEAR(c.eye.x, s.eye[0], 1e-5f) << s.t;
    EXPECT_NEAR(c.eye.z, s.eye[2], 1e-5f) << s.t;
    EXPECT_NEAR(c.target.z, s.target[2], 1e-5f) << s.t;
    EXPECT_NEAR(c.target.y, s.target[1], 1e-6f) << s.t;
  }
}

}  // namespace

namespace {

TEST(LoaderSlots, ANewThreadWaitsForTheOneTheSlotStillHolds) {
  std::thread slot;
  std::atomic<int> finished{0};
  auto job = [&finished](int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    finished += 1;
  };
  oxu::StartThreadInto(slot, job, 50);
  // The slot still holds the first thread: assigning over it would end the process.
  oxu::StartThreadInto(slot, job, 0);
  slot.join();
  EXPECT_EQ(finished.load(), 2);
  EXPECT_FALSE(slot.joinable());
}

}  // namespace
