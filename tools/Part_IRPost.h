// Part_IRPost: a live experiment on the infrared stream. Each infrared frame is halved to 256 x 212,
// the dense optical flow from the first frame to the current one is computed (its time printed as
// "step: <seconds> => <0 for the first ten frames, then 4>"), the current frame is warped back onto
// the first along that flow, and the stages show in the windows "IR" (full infrared), "Other" (first
// and current frame in turn), "IRPost2" (the warp), "IRPostTrue" (the flow, 40 x flow + 128 in bytes 0
// and 1), and the blank "IRPost" and "IRRGB". Only the trackbars "Near" and "Far" act (the depth band
// of the frame wait). Esc ends the process with code 0; other keys print "key: <code>".
//
// Runs on the calling thread (the render thread when played as a scene, on the first Render) through
// the program's window layer, and never returns.
#pragma once
#include <opencv2/core.hpp>

#include "engine/HeadsetView.h"
#include "tools/CaptureTool.h"
#include "tools/KinectCapture.h"

class Part_IRPost : public CaptureToolScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  [[noreturn]] void Run();
  [[noreturn]] void ProcessLoop();

  // The trackbars ProcessLoop makes, in order: "Near" 0, "Far" 70, "Error" 10, "iBlobSize" 5, "iRed" 10.
  static constexpr oxu::ToolTrackbar kTrackbars[] = {
      {"Near", "IRRGB", 400}, {"Far", "IR", 400}, {"Error", "IR", 100}, {"iBlobSize", "IR", 300}, {"iRed", "IR", 10}};

  KinectCapture* capture = nullptr;
  int frameWidth = 512, frameHeight = 424;
  int halfWidth = 256, halfHeight = 212;
  cv::Mat flow;

 protected:
  void RunTool() override;
};

// The flow view of a flow field (CV_32FC2): bytes (trunc(clamp(40 fx + 128)), the same of fy, 0).
cv::Mat IRFlowView(const cv::Mat& flow);

// Warps `current` (CV_8UC1) back along `flow` (same size, CV_32FC2) into `warped` (same size; its
// outermost rows and columns are left as they are): pixel (x, y) is the bilinear sample of current at
// (x + fx, y + fy), the sample point clamped into the image and its right and lower neighbours taken
// at the last column and row when it lies on them.
void WarpAlongFlow(const cv::Mat& current, const cv::Mat& flow, cv::Mat& warped);
