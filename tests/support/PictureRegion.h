// Where the pixels of one kind lie in a captured picture (CV_8UC3, BGR): how many there are, the rows
// their 1st and 99th percentiles reach, the span of their columns (2nd to 98th percentile), and the
// same span and count over the upper half of those rows. A figure standing on a wider floor is narrow
// in its upper half; an even sheet is as wide there as below. Also the count of pixels of one kind in
// a region of the picture. Header only, for the end-to-end tests that read pictures with OpenCV.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace oxu::test {

struct PictureRegion {
  int count = 0;
  int top = 0;
  int bottom = 0;
  int width = 0;
  int upperCount = 0;
  int upperWidth = 0;
};

inline int Percentile(std::vector<int> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// `pick` takes a pixel (cv::Vec3b, blue green red) and says whether it is of the kind.
template <typename Pick>
PictureRegion FindPictureRegion(const cv::Mat& picture, Pick pick) {
  std::vector<int> rows, columns;
  for (int y = 0; y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x)
      if (pick(picture.at<cv::Vec3b>(y, x))) {
        rows.push_back(y);
        columns.push_back(x);
      }
  PictureRegion region;
  region.count = static_cast<int>(rows.size());
  region.top = Percentile(rows, 0.01);
  region.bottom = Percentile(rows, 0.99);
  region.width = Percentile(columns, 0.98) - Percentile(columns, 0.02);
  std::vector<int> upper;
  const int middle = (region.top + region.bottom) / 2;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] >= region.top && rows[i] <= middle) upper.push_back(columns[i]);
  region.upperCount = static_cast<int>(upper.size());
  region.upperWidth = Percentile(upper, 0.98) - Percentile(upper, 0.02);
  return region;
}

// "<count> pixels, rows <top> to <bottom>, <width> wide; upper half <count> pixels, <width> wide".
inline std::string Describe(const PictureRegion& r) {
  return std::to_string(r.count) + " pixels, rows " + std::to_string(r.top) + " to " + std::to_string(r.bottom) + ", " +
         std::to_string(r.width) + " wide; upper half " + std::to_string(r.upperCount) + " pixels, " +
         std::to_string(r.upperWidth) + " wide";
}

// How many pixels of `region` (clipped to the picture) pass `test`, which takes red, green, blue.
template <typename Test>
int CountPixels(const cv::Mat& picture, const cv::Rect& region, Test test) {
  int count = 0;
  const cv::Mat part = picture(region & cv::Rect(0, 0, picture.cols, picture.rows));
  for (auto it = part.begin<cv::Vec3b>(); it != part.end<cv::Vec3b>(); ++it) count += test((*it)[2], (*it)[1], (*it)[0]);
  return count;
}

}  // namespace oxu::test
