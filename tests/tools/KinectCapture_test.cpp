/*
 * Drives the sensor capture from start-up to finished images and faces, with the simulated sensor,
 * with no sensor, and with a scripted one whose frames and face the test supplies. A test hands a
 * device to Init, calls the update methods and then reads the capture's public fields; frameOk
 * tells whether the latest depth or infrared update got a frame. Settings of the scripted sensor
 * have to be in place before Init, which takes ownership of it. The last test covers the lookup of
 * labelled points by name and needs no sensor.
 */
#include "tools/KinectCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Sensor.h"
#include "tests/support/StdoutCapture.h"

namespace {

constexpr int kW = oxu::kSimulatedSensorWidth;
constexpr int kH = oxu::kSimulatedSensorHeight;

// A sensor whose frames and faces the test sets: every step opens, frames come from `depth` and
// `infrared` once each (then NoFrame), and the face of slot 0 is `face`.
class ScriptedSensor final : public oxu::SteppedSensorDevice {
 public:
  int width = 4, height = 4;
  bool sizeKnown = true;
  std::vector<std::vector<uint16_t>> depth, infrared;
  oxu::SensorFace face;

  // Width and height are read here, so a change made after opening has no effect on the size
  // passed on.
  oxu::SensorResult Open() override {
    MarkOpened(width, height);
    return oxu::SensorResult::Ok;
  }
  // With sizeKnown off the stream still opens but has no size, a different failure from having no
  // sensor.
  oxu::SensorResult FrameSize(oxu::SensorStream stream, int& w, int& h) override {
    if (!sizeKnown) return oxu::SensorResult::Failed;
    return SteppedSensorDevice::FrameSize(stream, w, h);
  }
  // Each inner vector is one whole frame, taken from the front and then removed. Its length need
  // not match width times height, which is how a test delivers a short buffer.
  oxu::SensorResult AcquireFrame(oxu::SensorStream stream, std::unique_ptr<oxu::SensorFrame>& frame) override {
    auto& queue = stream == oxu::SensorStream::Depth ? depth : infrared;
    if (queue.empty()) return oxu::SensorResult::NoFrame;
    frame = std::make_unique<oxu::OwnedSensorFrame>(queue.front());
    queue.erase(queue.begin());
    return oxu::SensorResult::Ok;
  }
  // Slot 0 holds a body with id 42 on every call; the assignment before it resets the other slots.
  oxu::SensorResult AcquireBodies(std::array<oxu::SensorBody, oxu::kSensorBodySlots>& bodies) override {
    bodies = {};
    bodies[0] = {true, 42};
    return oxu::SensorResult::Ok;
  }
  oxu::SensorResult OpenFaceTracker(int) override { return oxu::SensorResult::Ok; }
  // The count follows the scripted vertices, so a test that wants a face must fill them before the
  // capture asks for it.
  oxu::SensorResult FaceVertexCount(uint32_t& count) override {
    count = static_cast<uint32_t>(face.vertices.size());
    return oxu::SensorResult::Ok;
  }
  oxu::SensorResult SetFaceTrackingId(int, uint64_t) override { return oxu::SensorResult::Ok; }
  // Unlike a frame, the face is not used up: every call for slot 0 returns the same one.
  oxu::SensorResult AcquireFace(int slot, oxu::SensorFace& out) override {
    if (slot != 0) return oxu::SensorResult::NoFrame;
    out = face;
    return oxu::SensorResult::Ok;
  }
  // The mapping passes x and y through and ignores z, so a vertex at (2, 3, z) lands on column 2,
  // row 3 whatever its distance.
  oxu::SensorResult MapCameraToDepth(const oxu::SensorPoint3& p, float& x, float& y) override {
    x = p.x;
    y = p.y;
    return oxu::SensorResult::Ok;
  }
};

// Runs Init with standard error captured; returns what it wrote.
std::string InitQuietly(KinectCapture& capture, std::unique_ptr<oxu::SensorDevice> sensor) {
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  capture.Init(std::move(sensor));
  return errors.Stop();
}

TEST(KinectCaptureTest, SimulatedFramesBecomeTheDepthPackedAndInfraredImages) {
  auto capture = std::make_unique<KinectCapture>();
  EXPECT_EQ(InitQuietly(*capture, oxu::MakeSimulatedSensor()), "");
  ASSERT_EQ(capture->depthWidth, kW);
  ASSERT_EQ(capture->depthHeight, kH);
  capture->UpdateDepth(0, 4000);
  ASSERT_TRUE(capture->frameOk);
  capture->UpdateInfrared();
  ASSERT_TRUE(capture->frameOk);
  ASSERT_EQ(capture->depthPacked.size(), cv::Size(kW, kH));
  ASSERT_EQ(capture->infrared8.size(), cv::Size(kW, kH));
  // Mismatches are counted and checked once after the loops, so a broken conversion gives one
  // failure and not one per pixel.
  int wrongDepth = 0, wrongInfrared = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int i = y * kW + x;
      // The two lowest rows are expected empty even though the sensor delivers samples for them.
      const uint16_t expected = y < kH - 2 ? oxu::SimulatedDepth(0, x, y) : 0;
      const cv::Vec3b p = capture->depthPacked.at<cv::Vec3b>(y, x);
      // The packed image holds the low byte in channel 0 and the high byte in channel 1: 2400 is 9
      // * 256 + 96, stored as (96, 9, 0).
      if (capture->depth[i] != expected || (p[0] | p[1] << 8) != expected || p[2] != 0) ++wrongDepth;
      const int ir = std::min(oxu::SimulatedInfrared(0, x, y) / 100, 255);
      if (capture->infrared8.at<uint8_t>(y, x) != ir) ++wrongInfrared;
    }
  EXPECT_EQ(wrongDepth, 0);
  EXPECT_EQ(wrongInfrared, 0);
  EXPECT_EQ(capture->frameData, nullptr);
  // The face debug images exist before any face is drawn.
  EXPECT_EQ(capture->faceImage.size(), cv::Size(kW, kH));
  // Four times the size on each side, so a point at (x, y) belongs at (4x, 4y) here.
  EXPECT_EQ(capture->faceImageScaled.size(), cv::Size(4 * kW, 4 * kH));
}

TEST(KinectCaptureTest, WithoutASensorEveryStepSaysSoAndUpdatesComeBackEmpty) {
  auto capture = std::make_unique<KinectCapture>();
  const std::string errors = InitQuietly(*capture, oxu::MakeNoSensor());
  // Finding the later lines as well as the first shows that Init carries on after a failed step
  // and reports the following ones too.
  for (const char* line : {"Error : IKinectSensor::Open()\n", "Error : IKinectSensor::get_DepthFrameSource()\n",
                           "Error : CreateHighDefinitionFaceFrameSource()\n", "Error : GetFaceModelVertexCount()\n"})
    EXPECT_NE(errors.find(line), std::string::npos) << line << errors;
  capture->UpdateDepth(0, 4000);
  EXPECT_FALSE(capture->frameOk);
  capture->UpdateInfrared();
  EXPECT_FALSE(capture->frameOk);
  capture->UpdateBodiesAndFaces();
  EXPECT_EQ(capture->lastFaceBody, -1);
  EXPECT_TRUE(capture->depthPacked.empty());

  auto none = std::make_unique<KinectCapture>();
  // With a null device Init writes this single line, hence the exact comparison instead of a
  // search.
  EXPECT_EQ(InitQuietly(*none, nullptr), "Error : GetDefaultKinectSensor\n");
  none->UpdateDepth(0, 4000);
  EXPECT_FALSE(none->frameOk);
}

// The tools' frame wait ends the run with code 1 after its line: at once when Init found no depth
// stream (no sensor, or one that gives the stream no size), as no frame can ever come; after its
// time when a sensor with a stream gives no frame.
TEST(KinectCaptureTest, TheFrameWaitWithoutADepthStreamSaysSoAtOnce) {
  struct Case {
    const char* name;
    // A plain function pointer, so the const table can be copied from freely and each sensor is
    // built inside the death test's statement, not while the table is set up.
    std::unique_ptr<oxu::SensorDevice> (*sensor)();
    double waitSeconds;  // long enough, where the wait must not be waited out, to tell it from an end at once
    const char* line;
  };
  const Case cases[] = {
      {"no sensor", [] { return oxu::MakeNoSensor(); }, 30.0, "IR post: no depth sensor to read from\n"},
      {"a stream of no size",
       [] {
         auto sensor = std::make_unique<ScriptedSensor>();
         sensor->sizeKnown = false;
         return std::unique_ptr<oxu::SensorDevice>(std::move(sensor));
       },
       30.0, "IR post: no depth sensor to read from\n"},
      {"a stream that gives no frame", [] { return std::unique_ptr<oxu::SensorDevice>(new ScriptedSensor()); }, 0.05,
       "IR post: no depth frame from the sensor for 0.05 s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The statement runs in a child process, so neither the exit nor the redirected output touches
    // the test program. InitQuietly keeps Init's own error lines out of the text that is matched,
    // and the expected line is read as a regular expression, in which a "." matches any character.
    EXPECT_EXIT(
        {
          // The line goes to standard output; the death test reads standard error.
          dup2(STDERR_FILENO, STDOUT_FILENO);
          auto capture = std::make_unique<KinectCapture>();
          InitQuietly(*capture, c.sensor());
          capture->frameWaitSeconds = c.waitSeconds;
          capture->WaitForDepthFrame(0, 700, "IR post");
        },
        ::testing::ExitedWithCode(1), c.line);
  }
}

TEST(KinectCaptureTest, ShortBuffersReadAsNoReadingAndMissingSizesGiveNoFrame) {
  auto sensor = std::make_unique<ScriptedSensor>();
  sensor->depth = {std::vector<uint16_t>(6, 1000)};  // 6 of 16 samples
  sensor->infrared = {std::vector<uint16_t>(3, 9000)};
  auto capture = std::make_unique<KinectCapture>();
  InitQuietly(*capture, std::move(sensor));
  capture->UpdateDepth(0, 4000);
  ASSERT_TRUE(capture->frameOk);
  // Samples 6 to 15 were not delivered and read as 0. Indexes 6 and 7 are the telling ones: 8 to
  // 15 are the last two rows, which the simulated frame test expects empty even with a full
  // buffer.
  const std::vector<uint16_t> expected = {1000, 1000, 1000, 1000, 1000, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(capture->depth, expected);
  capture->UpdateInfrared();
  ASSERT_TRUE(capture->frameOk);
  // 9000 / 100 = 90 for the last of the three samples delivered; the next pixel lies past the
  // buffer's end.
  EXPECT_EQ(capture->infrared8.at<uint8_t>(0, 2), 90);
  EXPECT_EQ(capture->infrared8.at<uint8_t>(0, 3), 0);

  // No new frame: frameOk false, images as they were.
  const cv::Mat before = capture->depthPacked.clone();
  // The only depth frame is already used up. The band is changed on purpose: converting the old
  // 1000 mm samples again with 2000..3000 would blank the image, so an unchanged image shows that
  // nothing was reconverted.
  capture->UpdateDepth(2000, 3000);
  EXPECT_FALSE(capture->frameOk);
  EXPECT_EQ(cv::norm(before, capture->depthPacked, cv::NORM_INF), 0);

  auto unsized = std::make_unique<ScriptedSensor>();
  unsized->sizeKnown = false;
  // Full frames are waiting in both streams, so the failed updates below come from the missing
  // size and not from an empty queue.
  unsized->depth = {std::vector<uint16_t>(16, 1000)};
  unsized->infrared = {std::vector<uint16_t>(16, 1000)};
  auto blind = std::make_unique<KinectCapture>();
  EXPECT_NE(InitQuietly(*blind, std::move(unsized)).find("Error : IDepthFrameSource::get_FrameDescription()"),
            std::string::npos);
  blind->UpdateDepth(0, 4000);
  EXPECT_FALSE(blind->frameOk);
  blind->UpdateInfrared();
  EXPECT_FALSE(blind->frameOk);
  EXPECT_TRUE(blind->depth.empty());
}

TEST(KinectCaptureTest, SimulatedFaceIsStoredMappedAndDrawn) {
  auto capture = std::make_unique<KinectCapture>();
  InitQuietly(*capture, oxu::MakeSimulatedSensor());
  ASSERT_GT(capture->faceVertexCount, 0u);
  capture->UpdateBodiesAndFaces();
  EXPECT_EQ(capture->bodyUpdateCount, 1);
  EXPECT_EQ(capture->bodyTracked[0], 1);
  EXPECT_EQ(capture->bodyTracked[1], 0);
  // Only now does the tracker know the body's id; the next update sees the face.
  capture->UpdateBodiesAndFaces();
  ASSERT_EQ(capture->faceBodies, std::vector<int32_t>{0});
  EXPECT_EQ(capture->lastFaceBody, 0);
  EXPECT_LT(capture->faceBoxMin.x, capture->faceBoxMax.x);
  const TVector& v = capture->faceVertices[0][0];
  float x = 0, y = 0;
  // The expected pixel is worked out from the stored vertex, so the stored face, its mapped point
  // and both drawings are checked against each other.
  ASSERT_EQ(oxu::PinholeCameraToDepth({v.x, v.y, v.z}, x, y), oxu::SensorResult::Ok);
  // Mapped points are cut down to whole pixels, not rounded: 12.7 becomes 12.
  EXPECT_EQ(capture->labeledSets[0].points[0].x, static_cast<float>(static_cast<int>(x)));
  EXPECT_EQ(capture->labeledSets[0].points[0].y, static_cast<float>(static_cast<int>(y)));
  EXPECT_EQ(capture->faceImage.at<cv::Vec3b>(static_cast<int>(y), static_cast<int>(x)), cv::Vec3b(255, 255, 255));
  // The scaled position is four times the already truncated pixel, so it falls on a multiple of 4.
  EXPECT_EQ(capture->faceImageScaled.at<cv::Vec3b>(4 * static_cast<int>(y), 4 * static_cast<int>(x)),
            cv::Vec3b(255, 255, 255));
}

TEST(KinectCaptureTest, AFaceFartherThanTwoMetresIsDrawnButNotStored) {
  struct Case {
    float z;
    bool stored;
  };
  // The limit is inclusive: 2.0 is stored, 2.01 is not.
  for (const Case c : {Case{2.0f, true}, Case{2.01f, false}}) {
    auto sensor = std::make_unique<ScriptedSensor>();
    sensor->face.tracked = true;
    // Only the first vertex's distance differs between the cases; the second stays at 1 in both.
    sensor->face.vertices = {{2.0f, 3.0f, c.z}, {1.0f, 1.0f, 1.0f}};
    auto capture = std::make_unique<KinectCapture>();
    InitQuietly(*capture, std::move(sensor));
    // One update is enough, because the scripted sensor gives its face without waiting for a
    // tracking id; the simulated one needs two.
    capture->UpdateBodiesAndFaces();
    EXPECT_EQ(capture->faceBodies.size(), c.stored ? 1u : 0u) << c.z;
    EXPECT_EQ(capture->lastFaceBody, 0) << c.z;
    // A face that is not stored leaves its vertices and labelled points at zero, while the body is
    // still recorded and the pixel still drawn.
    EXPECT_EQ(capture->faceVertices[0][0].z, c.stored ? c.z : 0.0f) << c.z;
    EXPECT_EQ(capture->labeledSets[0].points[0].x, c.stored ? 2.0f : 0.0f) << c.z;
    EXPECT_EQ(capture->faceImage.at<cv::Vec3b>(3, 2), cv::Vec3b(255, 255, 255)) << c.z;
  }
}

TEST(LabeledPointTest, LookUpsFindTheFirstExactName) {
  LabeledPointSet set;
  EXPECT_EQ(FindLabeledPointIndex(set, "nose"), -1);
  const LabeledPoint none = FindLabeledPoint(set, "nose");
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.name, "");
  // The repeated "nose" shows that the first match wins, "nose2" and "nos" that a shared beginning
  // is not a match, and "Nose" that case counts.
  set.list = {{1, 2, "eye"}, {3, 4, "nose"}, {5, 6, "nose"}, {7, 8, "nose2"}};
  struct Case {
    const char* name;
    int index;
    float x;
  };
  for (const Case c : {Case{"nose", 1, 3}, Case{"eye", 0, 1}, Case{"nose2", 3, 7}, Case{"nos", -1, 0},
                       Case{"Nose", -1, 0}}) {
    EXPECT_EQ(FindLabeledPointIndex(set, c.name), c.index) << c.name;
    EXPECT_EQ(FindLabeledPoint(set, c.name).x, c.x) << c.name;
  }
}

}  // namespace
