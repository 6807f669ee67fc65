// The recording scene: which frames it plays, how the clock steps through them (an empty list never
// moves), the texel it packs from one pixel pair, and the scene in process without a recording and
// on a recording the depth recorder made of the simulated sensor.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/DepthRecording.h"
#include "platform/Paths.h"
#include "prototypes/Part_KinectEffectBetween.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/StdoutCapture.h"
#include "tests/tools/SimulatedRecorder.h"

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

// The pixels lit well beyond the rain's blue: bright, with red at least four fifths of blue.
int LitPixels(const cv::Mat& picture) {
  int lit = 0;
  for (auto it = picture.begin<cv::Vec3b>(); it != picture.end<cv::Vec3b>(); ++it)
    lit += (*it)[2] > 60 && 5 * (*it)[2] >= 4 * (*it)[0];
  return lit;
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

// The depth recorder on the simulated sensor (a band to 2 m) writes four frames into folder 1 as it
// does in the program (its loop, its frame writer, its velocity pass); numbered 361 to 364, the first
// frames the scene plays (it never reads 0 to 360), they are what the scene plays.
TEST_F(KinectEffectBetweenScene, PlaysTheFramesTheRecorderWrote) {
  namespace fs = std::filesystem;
  PrototypeStage& stage = PrototypeStage::Get();
  const fs::path folder = stage.Root() / "c" / "kinect_recordings" / "1";
  struct RemoveFolder {
    fs::path path;
    ~RemoveFolder() {
      std::error_code error;
      fs::remove_all(path, error);
    }
  } removeAfterwards{folder};
  constexpr int kRecorded = 4;
  constexpr int kFirstPlayed = 361;
  {
    // 'a' and then a key for every further pass, then Esc.
    std::vector<int> keys(kRecorded, 'x');
    keys[0] = 'a';
    oxu::HeadlessImageWindows scripted(keys, "");
    Part_KinectRecorder recorder;
    oxu::test::StdoutCapture quiet;
    oxu::test::BeginSimulatedRecording(recorder, scripted, 1);
    while (recorder.RecordFrame()) {
    }
    recorder.ComputeVelocity(recorder.depthPathFormat());
    quiet.Stop();
    ASSERT_EQ(recorder.savedFrame(), kRecorded - 1);
  }
  ASSERT_EQ(oxu::CountRecordingFrames(Part_KinectEffectBetween::kRecording), kRecorded);
  for (int n = kRecorded - 1; n >= 0; --n) {
    const std::string depth = oxu::ResolvePath(oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, n));
    const std::string velocity = oxu::ResolvePath(oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, n));
    ASSERT_TRUE(fs::exists(velocity)) << velocity;
    fs::rename(depth, oxu::ResolvePath(oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, kFirstPlayed + n)));
    fs::rename(velocity,
               oxu::ResolvePath(oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, kFirstPlayed + n)));
  }

  Part_KinectEffectBetween scene;
  const std::string output = stage.Load(&scene);
  ASSERT_FALSE(scene.finished) << output;
  ASSERT_EQ(scene.depthPaths.size(), 4u) << output;
  EXPECT_EQ(scene.depthPaths.front(), oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, 361));
  EXPECT_EQ(scene.velocityPaths.back(), oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, 364));
  ASSERT_EQ(scene.frameWidth, 512);
  ASSERT_EQ(scene.frameHeight, 424);

  // The rain fades in between 3 and 4.5 s of the scene's clock; the first frames play from 5 s. A
  // step of a quarter second still changes one recording frame a scene frame: entries 1 and 2
  // (frames 362 and 363).
  scene.time = 5.0f;
  std::vector<cv::Mat> pictures;
  for (int entry : {1, 2}) {
    stage.Frame(0.25f);
    ASSERT_EQ(scene.frameIndex, entry);
    // The texture holds the recorded pair upside down: the flow, depth / 256 and the infrared back
    // from the mask.
    const cv::Mat recorded = oxu::LoadRecordingFrame(scene.depthPaths[entry], cv::Size(512, 424));
    const cv::Mat velocity = oxu::LoadRecordingFrame(scene.velocityPaths[entry], cv::Size(512, 424));
    ASSERT_FALSE(recorded.empty());
    ASSERT_FALSE(velocity.empty());
    int foreground = 0, mismatched = 0;
    for (int r = 0; r < 424; ++r) {
      for (int c = 0; c < 512; ++c) {
        const int i = r * 512 + c;
        const float* texel = &scene.frameBuffer[4 * (static_cast<size_t>(423 - r) * 512 + c)];
        const float depth = oxu::FrameDepth(recorded, i);
        foreground += depth > 0;
        const cv::Vec3b flow = velocity.ptr<cv::Vec3b>()[i];
        mismatched += texel[0] != oxu::UnpackVelocityComponent(flow[0]) ||
                       texel[1] != oxu::UnpackVelocityComponent(flow[1]) || texel[2] != depth / 256.0f ||
                       texel[3] != static_cast<float>(oxu::FrameInfrared(recorded, i) / 255.0);
      }
    }
    EXPECT_GT(foreground, 5000) << entry;
    EXPECT_EQ(mismatched, 0) << entry;
    pictures.push_back(stage.Picture());
    ASSERT_FALSE(pictures.back().empty());
    EXPECT_TRUE(oxu::test::HasContent(pictures.back())) << entry;
    // The drops that land on the recorded figure (and the floor before it) light up; the others
    // fall blue.
    EXPECT_GT(LitPixels(pictures.back()), 100) << entry;
  }
  EXPECT_GT(oxu::test::MeanDifference(pictures[0], pictures[1]), 0.0);
}

}  // namespace
