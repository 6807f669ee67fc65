/*
 * Turns simulated sensor frames into recording files, one depth frame and one velocity frame per
 * number. SimulatedRecordingFrame packs a frame from its number alone, so WriteSimulatedRecording
 * can build neighbouring frames on different threads without sharing images.
 */
#include "content/SimulatedRecording.h"

#include <algorithm>
#include <atomic>

#include "assets/DepthRecording.h"
#include "platform/ParallelFor.h"
#include "platform/Sensor.h"
#include "tools/Part_KinectRecorder.h"

namespace content {

cv::Mat SimulatedRecordingFrame(int k) {
  const int w = oxu::kSimulatedSensorWidth, h = oxu::kSimulatedSensorHeight;
  cv::Mat depth(h, w, CV_16UC1, cv::Scalar(0)), infrared(h, w, CV_8UC1), keep(h, w, CV_8UC1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The capture never fills the last two rows.
      const std::uint16_t d = y < h - 2 ? oxu::SimulatedDepth(k, x, y) : 0;
      depth.at<std::uint16_t>(y, x) = d;
      infrared.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(std::min(oxu::SimulatedInfrared(k, x, y) / 100, 255));
      keep.at<std::uint8_t>(y, x) = d > 0 && d < kRecordingKeepMm ? 1 : 0;
    }
  return oxu::PackDepthFrame(depth, infrared, keep);
}

std::string SimulatedRecordingFolder(const std::string& root) { return root + "/c/kinect_recordings/1/"; }

bool WriteSimulatedRecording(const std::string& root, int frames, int threads) {
  const std::string folder = SimulatedRecordingFolder(root);
  // Tasks on several threads may clear this flag, and none sets it back to true.
  std::atomic<bool> ok{true};
  oxu::ParallelFor(frames, threads, [&](int k) {
    const cv::Mat frame = SimulatedRecordingFrame(k);
    cv::Mat flow;
    // The last frame's flow leads back to frame 0, so the recording can loop. The next frame is
    // computed again here, which keeps the tasks independent.
    const cv::Mat velocity = VelocityFrameBetween(frame, SimulatedRecordingFrame((k + 1) % frames), flow);
    if (!oxu::WriteRecordingFrame(oxu::DepthFramePath(folder, k), frame) ||
        !oxu::WriteRecordingFrame(oxu::VelocityFramePath(folder, k), velocity))
      ok = false;
  });
  return ok;
}

}  // namespace content
