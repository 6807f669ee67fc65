/*
 * Runs an endless loop that measures how the live infrared picture has moved against a fixed
 * reference and shows the results in windows. The first pass stores its halved image in the
 * reference and later passes fill the current image instead, so motion is measured from the start
 * of the run and not from frame to frame. The flow field then feeds two independent steps, a
 * colour picture of the vectors and a warp that samples the current image at the displaced points.
 * The loop ends with the process, on Esc.
 */
#include "tools/Part_IRPost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "engine/Data_Interface.h"
#include "platform/ImageWindows.h"
#include "platform/Process.h"
#include "tools/CaptureTool.h"

cv::Mat IRFlowView(const cv::Mat& flow) {
  cv::Mat view(flow.size(), CV_8UC3);
  // The clamp comes before the cast because a float outside the byte range has no defined
  // conversion. No motion gives 128, 1.5 pixels gives 188, and motion beyond about 3.2 pixels
  // either way sits at 255 or 0.
  const auto byteOf = [](float f) { return static_cast<std::uint8_t>(std::clamp(40.0f * f + 128.0f, 0.0f, 255.0f)); };
  for (int y = 0; y < flow.rows; ++y) {
    const cv::Vec2f* in = flow.ptr<cv::Vec2f>(y);
    cv::Vec3b* out = view.ptr<cv::Vec3b>(y);
    for (int x = 0; x < flow.cols; ++x) out[x] = cv::Vec3b(byteOf(in[x][0]), byteOf(in[x][1]), 0);
  }
  return view;
}

void WarpAlongFlow(const cv::Mat& current, const cv::Mat& flow, cv::Mat& warped) {
  const int w = current.cols, h = current.rows;
  const float maxX = static_cast<float>(w - 1), maxY = static_cast<float>(h - 1);
  for (int y = 1; y + 1 < h; ++y) {
    const cv::Vec2f* f = flow.ptr<cv::Vec2f>(y);
    std::uint8_t* out = warped.ptr<std::uint8_t>(y);
    for (int x = 1; x + 1 < w; ++x) {
      const float sx = std::clamp(static_cast<float>(x) + f[x][0], 0.0f, maxX);
      const float sy = std::clamp(static_cast<float>(y) + f[x][1], 0.0f, maxY);
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
      // The clamp above keeps sx and sy at zero or more, so the fraction from fmod agrees with
      // floor: x = 10 with a flow of 0.25 gives x0 = 10 and tx = 0.25, and neighbours of 100 and
      // 140 blend to 110.
      const float tx = std::fmod(sx, 1.0f), ty = std::fmod(sy, 1.0f);
      const auto c = [&](int u, int v) { return static_cast<float>(current.at<std::uint8_t>(v, u)); };
      const float top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * tx;
      const float bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * tx;
      out[x] = static_cast<std::uint8_t>(top + (bottom - top) * ty);
    }
  }
}

void Part_IRPost::Run() { ProcessLoop(); }

void Part_IRPost::ProcessLoop() {
  oxu::ImageWindows& windows = oxu::ProgramImageWindows();
  MinimiseEngineWindow(ToolEngine());
  for (const char* name : {"IR", "IRPost", "IRPost2", "Other", "IRRGB", "IRPostTrue"})
    windows.NamedWindow(name, oxu::kWindowResizable);
  int nearCm = 0, farCm = 70, errorMm = 10, blobSize = 5, red = 10;
  oxu::CreateTrackbars(windows, kTrackbars, &nearCm, &farCm, &errorMm, &blobSize, &red);

  capture = new KinectCapture();
  capture->Init();
  const cv::Size half(halfWidth, halfHeight);
  cv::Mat reference = cv::Mat::zeros(half, CV_8UC1), current = cv::Mat::zeros(half, CV_8UC1);
  cv::Mat warped = cv::Mat::zeros(half, CV_8UC1), spare = cv::Mat::zeros(half, CV_8UC1);
  cv::Mat spareColour = cv::Mat::zeros(half, CV_8UC3);
  cv::Mat previous(half, CV_8UC1), next(half, CV_8UC1);
  flow = cv::Mat::zeros(half, CV_32FC2);

  for (long n = 1;; ++n) {
    capture->WaitForDepthFrame(TrackbarMillimetres(nearCm), TrackbarMillimetres(farCm), "IR post");
    capture->UpdateInfrared();
    // An infrared stream that gave no image yet counts as black.
    const cv::Mat infrared = capture->infrared8.empty() ? cv::Mat::zeros(frameHeight, frameWidth, CV_8UC1) : capture->infrared8;
    // On the first pass current is still the black image made above, so the first flow and warp
    // compare the reference with black.
    cv::resize(infrared, n == 1 ? reference : current, half, 0, 0, cv::INTER_LINEAR);
    reference.copyTo(previous);
    current.copyTo(next);

    const auto t0 = std::chrono::steady_clock::now();
    // With flags 0 the vectors of the last pass are not taken as a starting guess, so each pass is
    // solved afresh from the two images.
    cv::calcOpticalFlowFarneback(previous, next, flow, 0.5, 3, 2, 2, 5, 1.2, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("step: %g => %d\n", seconds, n > 10 ? 4 : 0);

    const cv::Mat flowView = IRFlowView(flow);
    WarpAlongFlow(current, flow, warped);

    windows.ShowImage("Other", n % 2 == 0 ? reference : current);
    windows.ShowImage("IR", infrared);
    windows.ShowImage("IRPost", spare);
    windows.ShowImage("IRPost2", warped);
    windows.ShowImage("IRRGB", spareColour);
    windows.ShowImage("IRPostTrue", flowView);
    const int key = windows.WaitKey(1);
    if (key != -1) std::printf("key: %d\n", key);
    if (key == oxu::kKeyEscape) oxu::ExitProcess(0);
  }
}

void Part_IRPost::RunTool() { Run(); }

oxu::HeadsetView Part_IRPost::HeadsetPlacement() const {
  return oxu::HeadsetView::NoPicture("the infrared experiment shows its pictures in image windows");
}
