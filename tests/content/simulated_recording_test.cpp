// The generated depth recording reads back as the recorder writes: the simulated figure's depth where
// it is kept, its infrared byte behind the position mask, nothing elsewhere; its velocity frames have
// the same number, and the flow of a walking figure moves somewhere.
#include "content/SimulatedRecording.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "assets/DepthRecording.h"
#include "platform/Sensor.h"
#include "tests/content/TempFolder.h"

namespace {

class SimulatedRecordingTest : public TempFolderTest {};

TEST_F(SimulatedRecordingTest, FramesReadBackAsTheFigureBeforeAnEmptiedWall) {
  std::filesystem::create_directories(dir / "c" / "kinect_recordings" / "1");
  ASSERT_TRUE(content::WriteSimulatedRecording(dir.string(), 3, 2));
  const std::string folder = content::SimulatedRecordingFolder(dir.string());
  EXPECT_EQ(oxu::CountRecordingFrames(folder), 3);
  for (int k = 0; k < 3; ++k) {
    const cv::Mat frame = oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, k), cv::Size(512, 424));
    ASSERT_FALSE(frame.empty()) << k;
    int wrong = 0, kept = 0;
    for (int y = 0; y < frame.rows; ++y)
      for (int x = 0; x < frame.cols; ++x) {
        const int i = y * frame.cols + x;
        const int d = y < frame.rows - 2 ? oxu::SimulatedDepth(k, x, y) : 0;
        const bool keep = d > 0 && d < content::kRecordingKeepMm;
        const int infrared = std::min(oxu::SimulatedInfrared(k, x, y) / 100, 255);
        if (oxu::FrameDepth(frame, i) != (keep ? d : 0) || oxu::FrameInfrared(frame, i) != (keep ? infrared : 0)) ++wrong;
        if (keep) ++kept;
      }
    EXPECT_EQ(wrong, 0) << k;
    EXPECT_GT(kept, 0) << k;
    const cv::Mat velocity = oxu::LoadRecordingFrame(oxu::VelocityFramePath(folder, k), cv::Size(512, 424));
    ASSERT_FALSE(velocity.empty()) << k;
    EXPECT_GT(cv::norm(velocity, cv::Mat(velocity.size(), CV_8UC3, cv::Scalar(128, 128, 0)), cv::NORM_INF), 0) << k;
  }
}

}  // namespace
