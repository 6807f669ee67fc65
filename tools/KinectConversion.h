// The per-frame conversions of the depth capture: sensor samples into the depth buffer, the packed
// depth image the recorder writes, the banded depth map for viewing and the 8-bit infrared image.
//
// Depth (ConvertDepthSamples), for a width x height frame of row-major samples:
//   depth[i]      = the sample when it is above 0 and its row is not one of the last two, else 0; with
//                   the background cut on, also 0 where |background[i] - depth| < 1300 mm; then 0
//                   outside nearMm..farMm (both bounds kept)
//   packed(i)     = (depth low byte, depth high byte, 0), (0, 0, 0) where depth is 0
//   map(i)        = trunc(sin(depth x 0.05 rad) x 20 + 128) (108 to 148) inside the band, else 0,
//                   eroded once with a 3 x 3 square afterwards; mapMin and mapMax are taken before
//                   the erosion
// Infrared (ConvertInfraredSamples): byte(i) = min(sample / 100, 255), integer division.
// A buffer of fewer than width x height samples is converted as far as it goes and the rest taken
// as 0 (no reading); the conversions then return false.
// Images are (re)made CV_8UC3 / CV_8UC1 of the frame size, rows back to back.
//
// CPU-only: any thread, on buffers it owns.
#pragma once
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

struct DepthConversion {
  std::int32_t mapMin = 0;
  std::int32_t mapMax = 0;
};

// depth must hold width x height values; background, when the cut is on, as many.
bool ConvertDepthSamples(const std::uint16_t* samples, std::uint32_t count, int width, int height, int nearMm,
                         int farMm, const float* background, bool backgroundCut, std::uint16_t* depth,
                         cv::Mat& depthPacked, cv::Mat& depthMap, DepthConversion& result);

bool ConvertInfraredSamples(const std::uint16_t* samples, std::uint32_t count, int width, int height, cv::Mat& infrared8);

// One banded depth-map value of a depth inside the band.
std::uint8_t DepthBand(std::uint16_t depthMm);
