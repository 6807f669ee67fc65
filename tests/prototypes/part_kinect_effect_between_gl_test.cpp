// The recording scene: which frames it plays, how the clock steps through them (an empty list never
// moves), the texel it packs from one pixel pair, the scene in process without a recording (the rain
// carried by its own curl and Voronoi fields) and on a recording the depth recorder made of the
// simulated sensor, from its first frame to well past 27 s and past the end of the recording's loop;
// a take ended before its velocity pass (depth frames only, or velocity frames that cannot be used)
// plays its figure with a still velocity; a second eye's compute pass at the same clock moves the rain
// on, so both eyes of a two-eye frame show it under way as the desktop does.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <fstream>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "assets/DepthRecording.h"
#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/VREngine2.h"
#include "platform/Paths.h"
#include "prototypes/Part_KinectEffectBetween.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/tools/SimulatedRecorder.h"

namespace {

using oxu::test::CurlField;
using oxu::test::PrototypeStage;
using oxu::test::VoronoiMap;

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

// The first count records of the compute program's position buffer.
std::vector<float> ParticleRecords(const Part_KinectEffectBetween& scene, int count) {
  std::vector<float> values(static_cast<size_t>(count) * 4);
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, scene.compute.storageBuffer0);
  glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data());
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  return values;
}

double MeanDistance(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  for (size_t k = 0; k < a.size(); k += 4)
    sum += std::abs(a[k] - b[k]) + std::abs(a[k + 1] - b[k + 1]) + std::abs(a[k + 2] - b[k + 2]);
  return sum / static_cast<double>(a.size() / 4);
}

// With no recording only the fields move the drops across the picture and into it; falling alone
// would move them down only. The scene's compute pass on its own fields, here a swirling curl field
// and a map of many cells: the drops travel sideways and in depth. The same passes with a curl field
// that is still everywhere, or with a map of one cell, end elsewhere: the program reads both.
TEST_F(KinectEffectBetweenScene, TheComputePassCarriesTheRainThroughTheScenesOwnCurlAndVoronoiFields) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_KinectEffectBetween scene;
  const std::string output = stage.Load(&scene);
  ASSERT_FALSE(scene.finished) << output;
  const GLuint swirl = CurlField([](int x, int y, int z, float* v) {
    v[0] = std::sin(0.8f * y + 0.3f * z);
    v[1] = std::cos(0.7f * z) * 0.3f;
    v[2] = std::cos(0.9f * x + 0.4f * y);
  });
  const GLuint still = CurlField([](int, int, int, float* v) { v[0] = v[1] = v[2] = 0.0f; });
  const GLuint cells = VoronoiMap([](int x, int y) { return static_cast<float>((x / 4) * 37 + (y / 4) * 91); });
  const GLuint oneCell = VoronoiMap([](int, int) { return 37.0f; });
  constexpr int kSample = 64 * 1024;
  constexpr int kPasses = 6;
  constexpr float kStep = 0.1f;
  // kPasses passes of the scene's compute pass at the clocks of a running scene, from 40 s on; the
  // first finds the records of an earlier run stale and starts every drop afresh. The records
  // after the first pass and after the last.
  auto run = [&](GLuint curl, GLuint voronoi, std::vector<float>* early) {
    scene.compute.curlTexture = curl;
    scene.compute.voronoiTexture = voronoi;
    for (int pass = 0; pass < kPasses; ++pass) {
      scene.time = 40.0f + kStep * pass;
      scene.deltaTime = kStep;
      scene.UpdateParticles();
      if (pass == 0 && early) *early = ParticleRecords(scene, kSample);
    }
    return ParticleRecords(scene, kSample);
  };
  std::vector<float> early;
  const std::vector<float> carried = run(swirl, cells, &early);
  double across = 0;
  int falling = 0;
  for (size_t k = 0; k < early.size(); k += 4) {
    if (carried[k + 1] >= early[k + 1]) continue;  // back at the top since
    ++falling;
    across += std::abs(carried[k] - early[k]) + std::abs(carried[k + 2] - early[k + 2]);
  }
  ASSERT_GT(falling, kSample / 2);
  EXPECT_GT(across / falling, 0.05) << "mean sideways and depth travel in " << (kPasses - 1) * kStep << " s";
  EXPECT_EQ(MeanDistance(run(swirl, cells, nullptr), carried), 0.0) << "a run repeats itself";
  EXPECT_GT(MeanDistance(run(still, cells, nullptr), carried), 0.01) << "without the curl field's motion";
  EXPECT_GT(MeanDistance(run(swirl, oneCell, nullptr), carried), 0.01) << "with one Voronoi cell";
  for (GLuint texture : {swirl, still, cells, oneCell}) glDeleteTextures(1, &texture);
}

// A two-eye frame runs the compute pass twice at one clock: the second eye's pass moves every drop
// on from where the first eye's pass put it (it does not start the rain again), and the next frame's
// pass moves it on further. The first pass finds fresh buffers and starts every drop.
TEST_F(KinectEffectBetweenScene, ASecondEyesPassAtTheSameClockMovesTheDropsOn) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_KinectEffectBetween scene;
  const std::string output = stage.Load(&scene);
  ASSERT_FALSE(scene.finished) << output;
  constexpr int kSample = 64 * 1024;
  constexpr float kStep = 0.1f;
  std::vector<float> records[3];
  const float clocks[3] = {40.0f, 40.0f, 40.0f + kStep};
  for (int pass = 0; pass < 3; ++pass) {
    scene.time = clocks[pass];
    scene.deltaTime = kStep;
    scene.UpdateParticles();
    records[pass] = ParticleRecords(scene, kSample);
  }
  int fallingOn = 0;
  for (size_t k = 0; k < records[0].size(); k += 4)
    fallingOn += records[1][k + 1] < records[0][k + 1] && records[2][k + 1] < records[1][k + 1];
  EXPECT_GT(fallingOn, kSample * 3 / 4) << "drops that fell in both eyes' passes and again in the next frame";
  EXPECT_GT(MeanDistance(records[1], records[0]), 0.05) << "the second eye's pass left the drops where they started";
  EXPECT_GT(MeanDistance(records[2], records[0]), MeanDistance(records[1], records[0]));
}

// The eye target's resolved picture of the particles (before the post pass and its grain), as bytes.
std::vector<uint8_t> EyePicture(int eye) {
  return oxu::test::ReadTextureRGBA(engine.Renderer->targets[eye].framebuffer.ColorTextures[0]);
}

double MeanByteDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0;
  for (size_t k = 0; k < a.size(); ++k) sum += std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k]));
  return sum / static_cast<double>(a.size());
}

// On the headset the rain gets under way in both eyes as on the desktop: four compute steps after
// the first frame each eye's picture has moved about as far from its first frame's as the desktop
// picture has from its own (a stereo frame steps the rain twice, so two stereo frames match four
// desktop ones). A pass that started the rain again in every second eye would leave the right eye's
// picture at its first.
TEST_F(KinectEffectBetweenScene, BothEyesOfTheHeadsetShowTheRainUnderWayAsTheDesktopDoes) {
  PrototypeStage& stage = PrototypeStage::Get();
  constexpr float kStep = 0.2f;
  constexpr int kDesktopFrames = 5;
  constexpr int kStereoFrames = 3;
  double desktopChange = 0;
  {
    Part_KinectEffectBetween scene;
    const std::string output = stage.Load(&scene);
    ASSERT_FALSE(scene.finished) << output;
    stage.Frame(kStep);
    const std::vector<uint8_t> first = EyePicture(0);
    for (int f = 1; f < kDesktopFrames; ++f) stage.Frame(kStep);
    desktopChange = MeanByteDifference(EyePicture(0), first);
  }
  ASSERT_GT(desktopChange, 0.0);

  Part_KinectEffectBetween scene;
  const std::string output = stage.Load(&scene);
  ASSERT_FALSE(scene.finished) << output;
  // The stereo loop's frame: one update, then the left eye into slot 0 and the right eye into slot 1.
  auto stereoFrame = [&] {
    oxu::test::StdoutCapture quiet;
    engine.DeltaTime = kStep;
    scene.Update(&engine);
    renderEntrypoint->RenderEye(0);
    renderEntrypoint->RenderEye(1);
    quiet.Stop();
  };
  stereoFrame();
  const std::vector<uint8_t> first[2] = {EyePicture(0), EyePicture(1)};
  for (int f = 1; f < kStereoFrames; ++f) stereoFrame();
  for (int eye : {0, 1}) {
    const double change = MeanByteDifference(EyePicture(eye), first[eye]);
    EXPECT_GT(change, desktopChange * 0.5) << "eye " << eye << "; the desktop's change " << desktopChange;
  }
  engine.Eye = 0;
}

namespace fs = std::filesystem;

// Removes a folder of the stage's tree when it goes.
struct RemoveFolder {
  fs::path path;
  ~RemoveFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

constexpr int kRecorded = 4;
constexpr int kFirstPlayed = 361;

// The depth recorder on the simulated sensor (a band to 2 m) writes four frames into folder 1 as it
// does in the program (its loop, its frame writer and, when withVelocity, its velocity pass; without
// it the take is one ended before Esc). Numbered 361 to 364, the first frames the scene plays (it
// never reads 0 to 360), they are what the scene plays.
void RecordTake(bool withVelocity) {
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
    if (withVelocity) recorder.ComputeVelocity(recorder.depthPathFormat());
    quiet.Stop();
    ASSERT_EQ(recorder.savedFrame(), kRecorded - 1);
  }
  ASSERT_EQ(oxu::CountRecordingFrames(Part_KinectEffectBetween::kRecording), kRecorded);
  for (int n = kRecorded - 1; n >= 0; --n) {
    const std::string depth = oxu::ResolvePath(oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, n));
    const std::string velocity = oxu::ResolvePath(oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, n));
    ASSERT_EQ(fs::exists(velocity), withVelocity) << velocity;
    fs::rename(depth, oxu::ResolvePath(oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, kFirstPlayed + n)));
    if (withVelocity)
      fs::rename(velocity,
                 oxu::ResolvePath(oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, kFirstPlayed + n)));
  }
}

TEST_F(KinectEffectBetweenScene, PlaysTheFramesTheRecorderWrote) {
  PrototypeStage& stage = PrototypeStage::Get();
  RemoveFolder removeAfterwards{stage.Root() / "c" / "kinect_recordings" / "1"};
  RecordTake(true);
  if (HasFatalFailure()) return;

  Part_KinectEffectBetween scene;
  const std::string output = stage.Load(&scene);
  ASSERT_FALSE(scene.finished) << output;
  ASSERT_EQ(scene.depthPaths.size(), 4u) << output;
  EXPECT_EQ(scene.depthPaths.front(), oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, 361));
  EXPECT_EQ(scene.velocityPaths.back(), oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, 364));
  ASSERT_EQ(scene.frameWidth, 512);
  ASSERT_EQ(scene.frameHeight, 424);

  // The rain falls from the scene's start. A step of a quarter second still changes one recording
  // frame a scene frame: entries 1 and 2 (frames 362 and 363).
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

  // Well past 27 s the recording plays on, back from its last entry to its first and on, and every
  // frame still shows the rain on the figure.
  scene.time = 30.0f;
  for (int entry : {3, 0, 1}) {
    stage.Frame(0.25f);
    ASSERT_EQ(scene.frameIndex, entry);
    const cv::Mat picture = stage.Picture();
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(LitPixels(picture), 100) << "entry " << entry << " at " << scene.time << " s";
  }
  EXPECT_GT(scene.time, 30.5f);
}

// A take ended before its velocity pass plays its figure: each depth frame whose velocity frame is
// missing, of another size or not a frame shows with a still velocity (flow 0), its depth in the
// frame texture; the missing ones are named in one line for the take, and each of the others once
// however often the loop comes back to it.
// A velocity frame written later is read at the next change to its frame.
TEST_F(KinectEffectBetweenScene, ATakeEndedBeforeItsVelocityPassPlaysItsFigureWithAStillVelocity) {
  PrototypeStage& stage = PrototypeStage::Get();
  RemoveFolder removeAfterwards{stage.Root() / "c" / "kinect_recordings" / "1"};
  RecordTake(false);
  if (HasFatalFailure()) return;
  const auto velocityPath = [](int entry) {
    return oxu::VelocityFramePath(Part_KinectEffectBetween::kRecording, kFirstPlayed + entry);
  };
  // Entries 0 and 3 have none; entry 1 one of another size, entry 2 one that is no image.
  ASSERT_TRUE(oxu::WriteRecordingFrame(velocityPath(1), cv::Mat(16, 16, CV_8UC3, cv::Scalar(192, 64, 0))));
  std::ofstream(oxu::ResolvePath(velocityPath(2)), std::ios::binary) << "not a frame";

  Part_KinectEffectBetween scene;
  std::string output;
  {
    oxu::test::StdoutCapture loadErrors(false, oxu::test::StdoutCapture::Stream::Error);
    output = stage.Load(&scene);
    output += loadErrors.Stop();
  }
  ASSERT_FALSE(scene.finished) << output;
  ASSERT_EQ(scene.depthPaths.size(), 4u) << output;

  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  std::string printed;
  // Twice round the loop: entries 1, 2, 3, 0, 1, 2, 3, 0.
  for (int change = 0; change < 2 * kRecorded; ++change) {
    printed += stage.Frame(0.25f);
    const int entry = (change + 1) % kRecorded;
    ASSERT_EQ(scene.frameIndex, entry);
    const cv::Mat recorded = oxu::LoadRecordingFrame(scene.depthPaths[entry], cv::Size(512, 424));
    ASSERT_FALSE(recorded.empty());
    int width = 0, height = 0;
    const std::vector<float> texture = oxu::test::ReadTextureRGBAFloat(scene.frameTexture, &width, &height);
    ASSERT_EQ(width, 512);
    ASSERT_EQ(height, 424);
    int foreground = 0, mismatched = 0;
    for (int r = 0; r < 424; ++r) {
      for (int c = 0; c < 512; ++c) {
        const float depth = oxu::FrameDepth(recorded, r * 512 + c);
        foreground += depth > 0;
        const float* texel = &texture[4 * (static_cast<size_t>(423 - r) * 512 + c)];
        mismatched += texel[0] != 0.0f || texel[1] != 0.0f || std::abs(texel[2] - depth / 256.0f) > 0.01f;
      }
    }
    EXPECT_GT(foreground, 5000) << "entry " << entry;
    EXPECT_EQ(mismatched, 0) << "entry " << entry;
    EXPECT_GT(LitPixels(stage.Picture()), 100) << "entry " << entry;
  }
  const std::string named = output + errors.Stop() + printed;
  // The two missing ones in one line for the take; each of the other two named once by the reader.
  const std::string takeLine = std::string("Recording: ") + Part_KinectEffectBetween::kRecording +
                               ": 2 of 4 velocity frames are missing (the first \"" + velocityPath(0) +
                               "\"); those frames play with a still velocity\n";
  const size_t take = named.find(takeLine);
  EXPECT_NE(take, std::string::npos) << named;
  EXPECT_EQ(named.find(takeLine, take + 1), std::string::npos) << named;
  EXPECT_EQ(named.find(velocityPath(3)), std::string::npos) << named;
  for (int entry : {0, 1, 2}) {
    const std::string name = velocityPath(entry);
    const size_t first = named.find(name);
    EXPECT_NE(first, std::string::npos) << name << "\n" << named;
    EXPECT_EQ(named.find(name, first + 1), std::string::npos) << name << " named more than once\n" << named;
  }
  for (const std::string& depth : scene.depthPaths) EXPECT_EQ(named.find(depth), std::string::npos) << named;

  // The velocity pass run later: entry 1's frame now moves the figure.
  ASSERT_TRUE(oxu::WriteRecordingFrame(velocityPath(1), cv::Mat(424, 512, CV_8UC3, cv::Scalar(192, 64, 0))));
  stage.Frame(0.25f);
  ASSERT_EQ(scene.frameIndex, 1);
  EXPECT_FLOAT_EQ(scene.frameBuffer[0], 0.5f);
  EXPECT_FLOAT_EQ(scene.frameBuffer[1], -0.5f);
}

// A depth frame that cannot be read keeps the frame before it on screen and is named once, in the
// reader's line, however often the loop comes back to it.
TEST_F(KinectEffectBetweenScene, ABadDepthFrameKeepsTheFrameBeforeAndIsNamedOnce) {
  PrototypeStage& stage = PrototypeStage::Get();
  RemoveFolder removeAfterwards{stage.Root() / "c" / "kinect_recordings" / "1"};
  RecordTake(true);
  if (HasFatalFailure()) return;
  const std::string bad = oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, kFirstPlayed + 2);
  std::ofstream(oxu::ResolvePath(bad), std::ios::binary | std::ios::trunc) << "not a frame";

  Part_KinectEffectBetween scene;
  std::string output;
  {
    oxu::test::StdoutCapture loadErrors(false, oxu::test::StdoutCapture::Stream::Error);
    output = stage.Load(&scene);
    output += loadErrors.Stop();
  }
  ASSERT_FALSE(scene.finished) << output;
  ASSERT_EQ(scene.depthPaths.size(), 4u) << output;

  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  std::string printed;
  std::vector<float> before;
  // Twice round the loop: entries 1, 2, 3, 0, 1, 2, 3, 0.
  for (int change = 0; change < 2 * kRecorded; ++change) {
    printed += stage.Frame(0.25f);
    const int entry = (change + 1) % kRecorded;
    ASSERT_EQ(scene.frameIndex, entry);
    const std::vector<float> texture = oxu::test::ReadTextureRGBAFloat(scene.frameTexture, nullptr, nullptr);
    if (entry == 2) {
      EXPECT_EQ(texture, before) << "the frame before the bad one stays";
    }
    before = texture;
    EXPECT_GT(LitPixels(stage.Picture()), 100) << "entry " << entry;
  }
  const std::string named = errors.Stop() + printed;
  size_t times = 0;
  for (size_t at = named.find(bad); at != std::string::npos; at = named.find(bad, at + 1)) ++times;
  EXPECT_EQ(times, 1u) << "one line of the reader, in the first pass\n" << named;
}

}  // namespace
