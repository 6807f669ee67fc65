/*
 * Converts raw sensor samples pixel by pixel into the depth buffer and the viewing and recording
 * images. Depth takes two passes: the first copies samples and applies the background cut, the
 * second applies the near/far band and derives both images from what is left. Images are written
 * through one flat pointer, which relies on the continuous rows Make ensures.
 */
#include "tools/KinectConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

namespace {

constexpr float kBackgroundBand = 1300.0f;

// Keeps a fitting image and its memory. A new one is not zeroed, so the callers write every pixel.
void Make(cv::Mat& image, int width, int height, int type) {
  if (image.rows != height || image.cols != width || image.type() != type || !image.isContinuous()) {
    image = cv::Mat(height, width, type);
  }
}

}  // namespace

std::uint8_t DepthBand(std::uint16_t depthMm) {
  // For 1000 mm, sin(50) is about -0.262, giving 122.75 and so 122. The result is never 0, which
  // leaves 0 to mean outside the band.
  return static_cast<std::uint8_t>(std::sin(static_cast<double>(depthMm) * 0.05) * 20.0 + 128.0);
}

bool ConvertDepthSamples(const std::uint16_t* samples, std::uint32_t count, int width, int height, int nearMm,
                         int farMm, const float* background, bool backgroundCut, std::uint16_t* depth,
                         cv::Mat& depthPacked, cv::Mat& depthMap, DepthConversion& result) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Make(depthPacked, width, height, CV_8UC3);
  Make(depthMap, width, height, CV_8UC1);
  // The loop below skips the last two rows and empty samples, so these must be zero beforehand.
  std::fill(depth, depth + pixels, std::uint16_t{0});
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y + 2 < height; ++y) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const std::uint16_t v = i < count ? samples[i] : 0;
      if (v == 0) continue;
      depth[i] = v;
      // With a background of 2000, a sample of 2500 is cut and one of 3400 stays.
      if (backgroundCut && background && std::fabs(background[i] - static_cast<float>(v)) < kBackgroundBand) depth[i] = 0;
    }
  }

  result.mapMin = 10000000;
  result.mapMax = -100000000;
  cv::Vec3b* packed = depthPacked.ptr<cv::Vec3b>();
  std::uint8_t* map = depthMap.ptr<std::uint8_t>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const int d = depth[i];
    packed[i] = cv::Vec3b(0, 0, 0);
    // With nearMm at 0 or below, pixels without a reading pass too and get map value 128.
    if (d >= nearMm && d <= farMm) {
      map[i] = DepthBand(static_cast<std::uint16_t>(d));
      // A depth of 1000 is stored as (232, 3, 0), since 3 x 256 + 232 = 1000.
      packed[i] = cv::Vec3b(static_cast<std::uint8_t>(d & 0xFF), static_cast<std::uint8_t>(d >> 8), 0);
    } else {
      map[i] = 0;
      depth[i] = 0;
    }
    result.mapMin = std::min<std::int32_t>(result.mapMin, map[i]);
    result.mapMax = std::max<std::int32_t>(result.mapMax, map[i]);
  }
  // Band pixels that touch a 0 become 0; depth and depthPacked are not eroded.
  cv::erode(depthMap, depthMap, cv::Mat());
  return count >= pixels;
}

bool ConvertInfraredSamples(const std::uint16_t* samples, std::uint32_t count, int width, int height, cv::Mat& infrared8) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Make(infrared8, width, height, CV_8UC1);
  std::uint8_t* out = infrared8.ptr<std::uint8_t>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const int value = i < count ? samples[i] / 100 : 0;
    // Without the limit, a sample of 25600 would give 256 and wrap to 0.
    out[i] = static_cast<std::uint8_t>(std::min(value, 255));
  }
  return count >= pixels;
}
