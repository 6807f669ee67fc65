/*
 * Runs the sensor interface against two devices that need no hardware: one on which opening fails
 * at each step, and a simulated one that computes its frames. The simulated device has to be
 * opened in order, the device first, then source before reader for a stream, and frames can be
 * taken only after that. Faces need one more step, since the tracking id from an acquired body
 * must be handed to a face slot first. Expected pixels come from SimulatedDepth and
 * SimulatedInfrared, which take a frame number and a position. The last test covers how a
 * setting's text picks the kind of device.
 */
#include "platform/Sensor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using oxu::SensorResult;
using oxu::SensorStream;

// Opens every step in the order the capture does; returns the first step's result that failed.
SensorResult OpenAll(oxu::SensorDevice& sensor) {
  // Stops at the first step that is not Ok; whatever that step returned, NoFrame included, the
  // caller gets Failed.
  if (sensor.Open() != SensorResult::Ok) return SensorResult::Failed;
  for (SensorStream s : {SensorStream::Depth, SensorStream::Infrared, SensorStream::Body}) {
    if (sensor.OpenSource(s) != SensorResult::Ok || sensor.OpenReader(s) != SensorResult::Ok) return SensorResult::Failed;
  }
  if (sensor.OpenCoordinateMapper() != SensorResult::Ok) return SensorResult::Failed;
  for (int slot = 0; slot < oxu::kSensorBodySlots; ++slot) {
    if (sensor.OpenFaceTracker(slot) != SensorResult::Ok) return SensorResult::Failed;
  }
  return SensorResult::Ok;
}

// Each call takes one frame from the stream, so successive calls walk through successive frames.
// The samples are copied while the frame is still held, and the result does not depend on its
// lifetime.
std::vector<uint16_t> Samples(oxu::SensorDevice& sensor, SensorStream stream) {
  std::unique_ptr<oxu::SensorFrame> frame;
  EXPECT_EQ(sensor.AcquireFrame(stream, frame), SensorResult::Ok);
  // EXPECT_EQ notes a failure but carries on, so a missing frame must be caught before it is
  // dereferenced.
  if (!frame) return {};
  uint32_t count = 0;
  const uint16_t* samples = nullptr;
  EXPECT_EQ(frame->AccessBuffer(count, samples), SensorResult::Ok);
  return std::vector<uint16_t>(samples, samples + count);
}

TEST(SensorTest, WithoutASensorEveryStepFailsAndNothingWaits) {
  auto sensor = oxu::MakeNoSensor();
  EXPECT_EQ(sensor->Open(), SensorResult::Failed);
  // The -1 lets the check after the loop show that a failed FrameSize leaves the width untouched.
  int w = -1, h = -1;
  uint32_t count = 7;
  float x = 0, y = 0;
  for (SensorStream s : {SensorStream::Depth, SensorStream::Infrared, SensorStream::Body}) {
    EXPECT_EQ(sensor->OpenSource(s), SensorResult::Failed);
    EXPECT_EQ(sensor->OpenReader(s), SensorResult::Failed);
    EXPECT_EQ(sensor->FrameSize(s, w, h), SensorResult::Failed);
  }
  EXPECT_EQ(w, -1);
  EXPECT_EQ(sensor->OpenCoordinateMapper(), SensorResult::Failed);
  EXPECT_EQ(sensor->OpenFaceTracker(0), SensorResult::Failed);
  EXPECT_EQ(sensor->FaceVertexCount(count), SensorResult::Failed);
  EXPECT_EQ(sensor->SetFaceTrackingId(0, 1), SensorResult::Failed);
  EXPECT_EQ(sensor->MapCameraToDepth({0, 0, 1}, x, y), SensorResult::Failed);
  // Acquiring answers NoFrame where the opening steps answer Failed, and repeating it changes
  // nothing.
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<oxu::SensorFrame> frame;
    EXPECT_EQ(sensor->AcquireFrame(SensorStream::Depth, frame), SensorResult::NoFrame);
    EXPECT_EQ(frame, nullptr);
    std::array<oxu::SensorBody, oxu::kSensorBodySlots> bodies;
    EXPECT_EQ(sensor->AcquireBodies(bodies), SensorResult::NoFrame);
    oxu::SensorFace face;
    EXPECT_EQ(sensor->AcquireFace(0, face), SensorResult::NoFrame);
    EXPECT_FALSE(face.tracked);
  }
}

TEST(SensorTest, SimulatedSensorNeedsEachStepBeforeTheNext) {
  auto sensor = oxu::MakeSimulatedSensor();
  std::unique_ptr<oxu::SensorFrame> frame;
  EXPECT_EQ(sensor->OpenSource(SensorStream::Depth), SensorResult::Failed);
  ASSERT_EQ(sensor->Open(), SensorResult::Ok);
  // Opening the device is not enough: the reader still lacks its source, and without a reader
  // acquiring is Failed, not NoFrame.
  EXPECT_EQ(sensor->OpenReader(SensorStream::Depth), SensorResult::Failed);
  EXPECT_EQ(sensor->AcquireFrame(SensorStream::Depth, frame), SensorResult::Failed);
  // This opens the already open device a second time, which must succeed, and the refused steps
  // above must leave no trace.
  ASSERT_EQ(OpenAll(*sensor), SensorResult::Ok);
  int w = 0, h = 0;
  ASSERT_EQ(sensor->FrameSize(SensorStream::Depth, w, h), SensorResult::Ok);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 424);
  ASSERT_EQ(sensor->FrameSize(SensorStream::Infrared, w, h), SensorResult::Ok);
  EXPECT_EQ(w * h, 512 * 424);
  // Bodies come as records rather than pixels, so that stream has no frame size.
  EXPECT_EQ(sensor->FrameSize(SensorStream::Body, w, h), SensorResult::Failed);
  EXPECT_EQ(sensor->OpenFaceTracker(6), SensorResult::Failed);
}

TEST(SensorTest, SimulatedFramesDependOnTheFrameNumberAlone) {
  auto a = oxu::MakeSimulatedSensor();
  auto b = oxu::MakeSimulatedSensor();
  ASSERT_EQ(OpenAll(*a), SensorResult::Ok);
  ASSERT_EQ(OpenAll(*b), SensorResult::Ok);
  std::vector<std::vector<uint16_t>> depths;
  for (int k = 0; k < 3; ++k) {
    depths.push_back(Samples(*a, SensorStream::Depth));
    // The infrared stream of a counts on by itself.
    (void)Samples(*a, SensorStream::Infrared);
    (void)Samples(*a, SensorStream::Infrared);
  }
  // Sensor b reads depth only, while a took two infrared frames after each depth frame. With one
  // counter for both streams, a would have given depth frames 0, 3 and 6 against b's 0, 1 and 2.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Samples(*b, SensorStream::Depth), depths[k]) << k;
  EXPECT_NE(depths[0], depths[1]);
  // The size is asserted because the loop below indexes row by row: the last pixel is 423 * 512 +
  // 511 = 217087, one below 512 * 424.
  ASSERT_EQ(depths[0].size(), 512u * 424u);
  for (int y : {0, 200, 423}) {
    for (int x : {0, 100, 300, 511}) {
      EXPECT_EQ(depths[2][y * 512 + x], oxu::SimulatedDepth(2, x, y)) << x << ", " << y;
    }
  }
}

TEST(SensorTest, SimulatedSceneHoldsAWallAShadowAndAMovingFigure) {
  // Frame 0: the figure in the middle, 1.7 m away; frame 30: a quarter walk on, 150 pixels right.
  EXPECT_EQ(oxu::SimulatedDepth(0, 100, 50), 2400);
  // Column 3 lies in the shadow, where the depth is 0 and the infrared, checked below, stays under
  // 100.
  EXPECT_EQ(oxu::SimulatedDepth(0, 3, 200), 0);
  EXPECT_EQ(oxu::SimulatedDepth(0, 256, 200), 1700);
  EXPECT_EQ(oxu::SimulatedDepth(0, 256, 110), 1700);
  // The figure has left column 256, so the wall's 2400 shows there; it now stands at 256 + 150 =
  // 406, nearer at 1500.
  EXPECT_EQ(oxu::SimulatedDepth(30, 256, 200), 2400);
  EXPECT_EQ(oxu::SimulatedDepth(30, 406, 200), 1500);
  EXPECT_LT(oxu::SimulatedDepth(0, 100, 423), 2400);
  EXPECT_EQ(oxu::SimulatedInfrared(0, 256, 170), 30000);
  EXPECT_LT(oxu::SimulatedInfrared(0, 100, 50), oxu::SimulatedInfrared(0, 256, 200));
  EXPECT_LT(oxu::SimulatedInfrared(0, 3, 200), 100);
}

TEST(SensorTest, SimulatedBodyAndFaceAreTrackedWhereTheFigureIs) {
  auto sensor = oxu::MakeSimulatedSensor();
  ASSERT_EQ(OpenAll(*sensor), SensorResult::Ok);
  uint32_t vertexCount = 0;
  ASSERT_EQ(sensor->FaceVertexCount(vertexCount), SensorResult::Ok);

  oxu::SensorFace face;
  EXPECT_EQ(sensor->AcquireFace(0, face), SensorResult::NoFrame);  // no body id given yet

  std::array<oxu::SensorBody, oxu::kSensorBodySlots> bodies;
  ASSERT_EQ(sensor->AcquireBodies(bodies), SensorResult::Ok);
  EXPECT_TRUE(bodies[0].tracked);
  for (int b = 1; b < oxu::kSensorBodySlots; ++b) EXPECT_FALSE(bodies[b].tracked) << b;
  ASSERT_EQ(sensor->SetFaceTrackingId(0, bodies[0].trackingId), SensorResult::Ok);
  // The id was given to slot 0 alone, so slot 1 still has no face.
  EXPECT_EQ(sensor->AcquireFace(1, face), SensorResult::NoFrame);

  ASSERT_EQ(sensor->AcquireFace(0, face), SensorResult::Ok);
  ASSERT_TRUE(face.tracked);
  ASSERT_EQ(face.vertices.size(), vertexCount);
  EXPECT_LT(face.box.left, 256);
  EXPECT_GT(face.box.right, 256);
  // Every vertex maps into the face box, near the head's depth.
  for (const oxu::SensorPoint3& v : face.vertices) {
    float x = 0, y = 0;
    ASSERT_EQ(sensor->MapCameraToDepth(v, x, y), SensorResult::Ok);
    EXPECT_GE(x, face.box.left);
    EXPECT_LE(x, face.box.right);
    EXPECT_GE(y, face.box.top);
    EXPECT_LE(y, face.box.bottom);
    // Camera points are in metres and depth samples in millimetres, so the figure's 1700 is 1.7
    // here, and 1.64 to 1.76 passes.
    EXPECT_NEAR(v.z, 1.7f, 0.06f);
  }
  float x = 0, y = 0;
  // A point in the camera's plane or behind it has no place in the image.
  EXPECT_EQ(sensor->MapCameraToDepth({0, 0, 0}, x, y), SensorResult::Failed);
  EXPECT_EQ(sensor->MapCameraToDepth({0, 0, -1}, x, y), SensorResult::Failed);
}

TEST(SensorTest, ChoiceFromTheSetting) {
  using Kind = oxu::SensorChoice::Kind;
  struct Case {
    const char* value;
    Kind kind;
    const char* folder;
    bool reported;
  };
  // Unset, empty and "none" choose no sensor silently, while an unknown word or "file:" without a
  // folder does so with a message. Matching is case-sensitive, and the folder is the text after
  // "file:" exactly as written, doubled slashes included.
  const Case cases[] = {
      {nullptr, Kind::None, "", false},
      {"", Kind::None, "", false},
      {"none", Kind::None, "", false},
      {"sim", Kind::Simulated, "", false},
      {"file:c://kinect_recordings//1//", Kind::Recording, "c://kinect_recordings//1//", false},
      {"file:", Kind::None, "", true},
      {"kinect", Kind::None, "", true},
      {"SIM", Kind::None, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // The capture is ended in each round before the next begins, as googletest allows one on
    // standard error at a time.
    testing::internal::CaptureStderr();
    const oxu::SensorChoice choice = oxu::ParseSensorChoice(c.value);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.folder, c.folder);
    EXPECT_EQ(!error.empty(), c.reported) << error;
  }
}

}  // namespace
