/*
 * Checks two optical-flow helpers against hand-computed values: WarpAlongFlow on a linear ramp,
 * where interpolated results are exact, and IRFlowView on a single flow pixel.
 */
#include "tools/Part_IRPost.h"

#include <gtest/gtest.h>

namespace {

// A 6 x 5 ramp: pixel (x, y) = 10 x + 40 y.
cv::Mat Ramp() {
  // Rows come first; the largest value, 10 * 5 + 40 * 4 = 210, still fits a byte.
  cv::Mat image(5, 6, CV_8UC1);
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x) image.at<uint8_t>(y, x) = static_cast<uint8_t>(10 * x + 40 * y);
  return image;
}

TEST(IRPostWarpTest, SamplesAlongTheFlowInsideTheImageAndLeavesTheBorder) {
  struct Case {
    const char* name;
    float fx, fy;
    int x, y;       // an inner pixel
    int expected;   // its warped value
  };
  // Each pixel samples at its position plus the flow: 0.5 right of (2, 2) gives 10 * 2.5 + 40 * 2
  // = 105.
  const Case cases[] = {
      {"no motion copies", 0.0f, 0.0f, 2, 2, 100},
      {"half a pixel right interpolates", 0.5f, 0.0f, 2, 2, 105},
      {"a quarter down", 0.0f, 0.25f, 1, 1, 60},
      {"past the last column clamps onto it", 40.0f, 0.0f, 3, 1, 90},
      {"past the last row clamps onto it", 0.0f, 40.0f, 2, 3, 180},
      {"past the first column clamps", -40.0f, 0.0f, 4, 2, 80},
      {"past the corner", 40.0f, 40.0f, 1, 1, 210},
  };
  const cv::Mat current = Ramp();
  for (const Case& c : cases) {
    const cv::Mat flow(current.size(), CV_32FC2, cv::Scalar(c.fx, c.fy));
    // No ramp pixel is 7, so a border pixel that gets written shows up.
    cv::Mat warped(current.size(), CV_8UC1, cv::Scalar(7));
    WarpAlongFlow(current, flow, warped);
    EXPECT_EQ(warped.at<uint8_t>(c.y, c.x), c.expected) << c.name;
    for (int x = 0; x < warped.cols; ++x) EXPECT_EQ(warped.at<uint8_t>(0, x), 7) << c.name;
    for (int y = 0; y < warped.rows; ++y) EXPECT_EQ(warped.at<uint8_t>(y, warped.cols - 1), 7) << c.name;
  }
}

TEST(IRPostFlowViewTest, FortyUnitsAPixelAbout128Saturated) {
  struct Case {
    float flow;
    int byte;
  };
  // 3.1 gives 128 + 40 * 3.1 = 252; 100 would overflow and is held at 255.
  for (const Case c : {Case{0.0f, 128}, Case{0.5f, 148}, Case{-0.5f, 108}, Case{3.175f, 255}, Case{3.1f, 252},
                       Case{-3.2f, 0}, Case{-3.175f, 1}, Case{100.0f, 255}}) {
    // Opposite signs make swapped channels fail every nonzero case.
    const cv::Mat flow(1, 1, CV_32FC2, cv::Scalar(c.flow, -c.flow));
    const cv::Vec3b view = IRFlowView(flow).at<cv::Vec3b>(0, 0);
    EXPECT_EQ(view[0], c.byte) << c.flow;
    EXPECT_EQ(view[2], 0) << c.flow;
  }
}

}  // namespace
