// Depth and velocity recording frames: the checked TIFF reader, then every pixel read the way the
// scenes read it.
#include <cstdlib>

#include "assets/DepthRecording.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const cv::Mat frame = oxu::DecodeRecordingFrame(data, size, "D_00000.tiff");
  if (frame.empty()) return 0;
  if (frame.type() != CV_8UC3 || !frame.isContinuous() || frame.cols > oxu::kMaxFrameSide || frame.rows > oxu::kMaxFrameSide)
    std::abort();
  float sum = 0;
  for (int i = 0; i < frame.cols * frame.rows; ++i) {
    sum += static_cast<float>(oxu::FrameDepth(frame, i) + oxu::FrameInfrared(frame, i));
    sum += oxu::UnpackVelocityComponent(frame.ptr<cv::Vec3b>()[i][0]);
  }
  if (!(sum >= -1.0f * static_cast<float>(frame.total()))) std::abort();
  return 0;
}
