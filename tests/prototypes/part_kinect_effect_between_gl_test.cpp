// The recording scene: which frames it plays, how the clock steps through them (an empty list never
// moves), the texel it packs from one pixel pair, and the scene in process without a recording.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <set>
#include <string>
#include <vector>

#include "assets/DepthRecording.h"
#include "prototypes/Part_KinectEffectBetween.h"
#include "tests/prototypes/PrototypeStage.h"

namespace {

using oxu::test::PrototypeStage;

TEST(KinectEffectBetweenFrames, BothStretchesEachEndingAtItsFirstGap) {
  struct Case {
    const char* what;
    std::set<int> missing;
    size_t count;
    int first, last;
  };
  for (const Case& c : {Case{"complete", {}, 127 + 142, 361, 719}, Case{"gap in the first", {400}, 39 + 142, 361, 719},
                        Case{"first stretch absent", {361}, 142, 578, 719},
                        Case{"gap in the second", {600}, 127 + 22, 361, 599},
                        Case{"nothing", {361, 578}, 0, 0, 0}}) {
    const std::vector<int> frames =
        Part_KinectEffectBetween::PlayedFrames([&](int n) { return c.missing.count(n) == 0; });
    ASSERT_EQ(frames.size(), c.count) << c.what;
    if (frames.empty()) continue;
    EXPECT_EQ(frames.front(), c.first) << c.what;
    EXPECT_EQ(frames.back(), c.last) << c.what;
    for (int n : frames) EXPECT_TRUE(n >= 361 && n <= 719 && (n <= 487 || n >= 578)) << c.what << " " << n;
  }
}

TEST(KinectEffectBetweenFrames, ClockMovesOneFrameAtMostPastEachWholeFrame) {
  struct Case {
    float clock;
    int frame;
    size_t count;
    float step;
    bool moved;
    int frameAfter;
    float clockAfter;
  };
  for (const Case& c : {Case{0, 0, 10, 1.0f / 54, false, 0, 0.5f}, Case{0.5f, 0, 10, 1.0f / 27, true, 1, 0.5f},
                        Case{0.5f, 9, 10, 1.0f / 27, true, 0, 0.5f}, Case{0, 3, 10, 1.0f, true, 4, 26.0f},
                        Case{0.25f, 7, 0, 1.0f, false, 0, 0.0f}, Case{5.0f, 2, 0, 0.25f, false, 0, 0.0f}}) {
    float clock = c.clock;
    int frame = c.frame;
    EXPECT_EQ(Part_KinectEffectBetween::AdvanceFrameClock(clock, frame, c.count, c.step), c.moved);
    EXPECT_EQ(frame, c.frameAfter);
    EXPECT_NEAR(clock, c.clockAfter, 1e-5f);
  }
}

TEST(KinectEffectBetweenFrames, TexelHoldsFlowDepthAndUnmaskedInfrared) {
  const int index = 1234;
  const uint8_t depth[3] = {0x34, 0x12, oxu::ApplyPositionMask(200, index)};
  const uint8_t velocity[3] = {192, 64, 0};
  float texel[4];
  Part_KinectEffectBetween::PackFrameTexel(depth, velocity, index, texel);
  EXPECT_FLOAT_EQ(texel[0], 0.5f);
  EXPECT_FLOAT_EQ(texel[1], -0.5f);
  EXPECT_FLOAT_EQ(texel[2], 0x1234 / 256.0f);
  EXPECT_FLOAT_EQ(texel[3], 200.0f / 255.0f);
}

class KinectEffectBetweenScene : public oxu::test::OnStage<::testing::Test> {};

// The stage's tree holds no recording: the scene plays on its empty picture and never changes frame.
TEST_F(KinectEffectBetweenScene, WithoutARecordingPlaysOnAnEmptyPictureAndStaysOnFrameZero) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_KinectEffectBetween scene;
  const std::string output = stage.Load(&scene);
  ASSERT_FALSE(scene.finished) << output;
  EXPECT_TRUE(scene.depthPaths.empty());
  EXPECT_NE(output.find("Part_KinectEffectBetween: no recorded frame in"), std::string::npos) << output;
  EXPECT_NE(scene.frameTexture, 0u);
  stage.Frame(0.25f);
  stage.Frame(0.25f);
  EXPECT_EQ(scene.frameIndex, 0);
  EXPECT_FLOAT_EQ(scene.frameClock, 0.0f);
  EXPECT_FLOAT_EQ(scene.time, 0.5f);
  EXPECT_FALSE(stage.Picture().empty());
}

}  // namespace
