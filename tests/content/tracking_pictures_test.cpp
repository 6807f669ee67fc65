// The tracking pictures hold what the template experiments look for: the marker, scaled and turned
// as the repeated match scales and turns its template, found upright and upside down in every
// picture of the sequence; the sequence's pictures differ.
#include "content/TrackingPictures.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

// The best normalised correlation of `templ` in `picture` and where.
double BestMatch(const cv::Mat& picture, const cv::Mat& templ, cv::Point* at) {
  cv::Mat result;
  cv::matchTemplate(picture, templ, result, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::minMaxLoc(result, nullptr, &best, nullptr, at);
  return best;
}

TEST(TrackingPicturesTest, EveryPictureHoldsTheScaledMarkerUprightAndUpsideDown) {
  cv::Mat marker = content::DrawTrackingMarker();
  ASSERT_EQ(marker.size(), cv::Size(168, 126));
  cv::resize(marker, marker, cv::Size(static_cast<int>(marker.cols / 2.1), static_cast<int>(marker.rows / 2.1)), 0, 0,
             cv::INTER_AREA);
  cv::Mat flipped;
  cv::flip(marker, flipped, 0);
  cv::Mat previous;
  for (int n = 1; n <= content::kTrackingSequenceLength; ++n) {
    cv::Mat picture;
    cv::cvtColor(content::DrawTrackingPicture(n), picture, cv::COLOR_BGR2GRAY);
    cv::Point upright, turned;
    EXPECT_GT(BestMatch(picture, marker, &upright), 0.9) << n;
    EXPECT_GT(BestMatch(picture, flipped, &turned), 0.9) << n;
    EXPECT_GT(cv::norm(upright - turned), 100.0) << n;
    if (!previous.empty()) {
      EXPECT_GT(cv::norm(picture, previous, cv::NORM_L1), 0.0) << n;
    }
    previous = picture;
  }
}

}  // namespace
