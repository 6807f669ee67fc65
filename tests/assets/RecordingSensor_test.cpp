/*
 * Records frames of the simulated scene into a temporary folder and plays them back through the
 * recording sensor, so expected samples are computed from SimulatedDepth and SimulatedInfrared.
 * Record writes the numbered frames, OpenStreams brings a sensor to the point where it can be
 * read, and Acquire takes one frame of a stream. Repeated depth reads step through the recording,
 * so checks of a given frame depend on how many Acquire calls came before. Failures are checked by
 * result code and by the text on standard error.
 */
#include "assets/RecordingSensor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/DepthRecording.h"
#include "tests/assets/AssetTestFiles.h"

namespace {

using oxu::SensorResult;
using oxu::SensorStream;

constexpr int kW = oxu::kSimulatedSensorWidth;
constexpr int kH = oxu::kSimulatedSensorHeight;

// Frame k of the simulated scene as the recorder stores it: every depth kept, infrared as its byte.
cv::Mat RecordedFrame(int k) {
  cv::Mat depth(kH, kW, CV_16UC1), infrared(kH, kW, CV_8UC1);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      depth.at<uint16_t>(y, x) = oxu::SimulatedDepth(k, x, y);
      // One byte holds hundreds of infrared units, so the last two digits are lost and large
      // values are capped: 12345 is stored as 123, and 25500 or more as 255.
      infrared.at<uint8_t>(y, x) = static_cast<uint8_t>(std::min(oxu::SimulatedInfrared(k, x, y) / 100, 255));
    }
  }
  return oxu::PackDepthFrame(depth, infrared);
}

// Each stream needs its source opened before its reader, and both need the device open. A failed
// ASSERT leaves only this helper; the calling test runs on.
void OpenStreams(oxu::SensorDevice& sensor) {
  ASSERT_EQ(sensor.Open(), SensorResult::Ok);
  for (SensorStream s : {SensorStream::Depth, SensorStream::Infrared, SensorStream::Body}) {
    ASSERT_EQ(sensor.OpenSource(s), SensorResult::Ok);
    ASSERT_EQ(sensor.OpenReader(s), SensorResult::Ok);
  }
}

std::vector<uint16_t> Acquire(oxu::SensorDevice& sensor, SensorStream stream, SensorResult expected = SensorResult::Ok) {
  std::unique_ptr<oxu::SensorFrame> frame;
  EXPECT_EQ(sensor.AcquireFrame(stream, frame), expected);
  if (!frame) return {};
  uint32_t count = 0;
  const uint16_t* samples = nullptr;
  EXPECT_EQ(frame->AccessBuffer(count, samples), SensorResult::Ok);
  // The samples are copied because the frame that lends the pointer is destroyed on return.
  return std::vector<uint16_t>(samples, samples + count);
}

class RecordingSensorTest : public ::testing::Test {
 protected:
  void Record(int frames) {
    for (int k = 0; k < frames; ++k) ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(Folder(), k), RecordedFrame(k)));
  }
  std::string Folder() const { return folder.Path().string() + "/"; }
  oxu::test::TempFolder folder;
};

TEST_F(RecordingSensorTest, PlaysTheRecordedDepthAndInfraredInALoop) {
  Record(3);
  auto sensor = oxu::MakeRecordingSensor(folder.Path().string());  // no final separator
  OpenStreams(*sensor);
  int w = 0, h = 0;
  ASSERT_EQ(sensor->FrameSize(SensorStream::Infrared, w, h), SensorResult::Ok);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // Three frames read five times give 0, 1, 2, 0, 1, so the wrap to the start is covered.
    const int f = k % 3;
    const std::vector<uint16_t> depth = Acquire(*sensor, SensorStream::Depth);
    const std::vector<uint16_t> infrared = Acquire(*sensor, SensorStream::Infrared);
    ASSERT_EQ(depth.size(), static_cast<size_t>(kW * kH));
    ASSERT_EQ(infrared.size(), depth.size());
    // A step of 997 is no multiple of the row width, so the samples fall in varying columns: with
    // 512 columns, i = 997 is x = 485, y = 1.
    for (int i = 0; i < kW * kH; i += 997) {
      EXPECT_EQ(depth[i], oxu::SimulatedDepth(f, i % kW, i / kW)) << i;
      EXPECT_EQ(infrared[i] / 100, std::min(oxu::SimulatedInfrared(f, i % kW, i / kW) / 100, 255)) << i;
      EXPECT_EQ(infrared[i] % 100, 0) << i;
    }
  }
  std::array<oxu::SensorBody, oxu::kSensorBodySlots> bodies;
  // Set beforehand so that the check below shows AcquireBodies clears the slot rather than leaving
  // it untouched.
  bodies[0].tracked = true;
  ASSERT_EQ(sensor->AcquireBodies(bodies), SensorResult::Ok);
  for (const oxu::SensorBody& b : bodies) EXPECT_FALSE(b.tracked);
  oxu::SensorFace face;
  EXPECT_EQ(sensor->AcquireFace(0, face), SensorResult::NoFrame);
}

TEST_F(RecordingSensorTest, AFolderWithoutFrameZeroDoesNotOpen) {
  // Two ways to lack frame 0: a folder that does not exist, and one that exists but is empty.
  for (const std::string& where : {folder.File("missing"), Folder()}) {
    SCOPED_TRACE(where);
    auto sensor = oxu::MakeRecordingSensor(where);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sensor->Open(), SensorResult::Failed);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("D_00000.tiff is missing"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
    EXPECT_EQ(sensor->OpenSource(SensorStream::Depth), SensorResult::Failed);
    Acquire(*sensor, SensorStream::Depth, SensorResult::Failed);
  }
}

TEST_F(RecordingSensorTest, ABadFrameIsReportedOnceAndSkipped) {
  Record(3);
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(Folder(), 1), cv::Mat(10, 10, CV_8UC3, cv::Scalar(0))));
  auto sensor = oxu::MakeRecordingSensor(Folder());
  OpenStreams(*sensor);
  testing::internal::CaptureStderr();
  // Two passes over three frames meet the bad frame twice, yet the log may hold one line only. The
  // bad frame uses up its turn with NoFrame, so the third read gives frame 2.
  for (int loop = 0; loop < 2; ++loop) {
    EXPECT_EQ(Acquire(*sensor, SensorStream::Depth).size(), static_cast<size_t>(kW * kH));
    EXPECT_TRUE(Acquire(*sensor, SensorStream::Depth, SensorResult::NoFrame).empty());
    EXPECT_EQ(Acquire(*sensor, SensorStream::Depth).size(), static_cast<size_t>(kW * kH));
  }
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("D_00001.tiff: is 10 x 10, not 512 x 424"), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;

  // The frame written again while the sensor plays comes back on the next pass.
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(Folder(), 1), RecordedFrame(1)));
  // Six reads ended the second pass, so this one takes frame 0 and the next takes the rewritten
  // frame 1.
  Acquire(*sensor, SensorStream::Depth);
  const std::vector<uint16_t> mended = Acquire(*sensor, SensorStream::Depth);
  ASSERT_EQ(mended.size(), static_cast<size_t>(kW * kH));
  EXPECT_EQ(mended[kW * kH / 2], oxu::SimulatedDepth(1, (kW * kH / 2) % kW, (kW * kH / 2) / kW));
}

TEST_F(RecordingSensorTest, TheSettingChoosesTheBackend) {
  Record(1);
  struct Case {
    std::string value;
    SensorResult open;
  };
  const Case cases[] = {{"none", SensorResult::Failed}, {"sim", SensorResult::Ok}, {"file:" + Folder(), SensorResult::Ok}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ::setenv("OXU_SENSOR", c.value.c_str(), 1);
    auto sensor = oxu::OpenDefaultSensor();
    EXPECT_EQ(sensor->Open(), c.open);
  }
  ::unsetenv("OXU_SENSOR");
  // With the variable unset the outcome is the same as for "none".
  EXPECT_EQ(oxu::OpenDefaultSensor()->Open(), SensorResult::Failed);
}

}  // namespace
