/*
 * Draws synthetic 8-bit test images for template search and saves them. The marker is built from
 * hashed grey blocks; each sequence picture shrinks that same marker and pastes it, upright and
 * flipped, onto hashed ground. Nothing is random or kept between calls, so a given number gives
 * the same picture.
 */
#include "content/TrackingPictures.h"

#include <cstdio>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace content {

namespace {

// Fixed hash texture, 0 to 255.
int Hash(int x, int y) {
  // Unsigned arithmetic wraps by definition, so large products here are harmless.
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

}  // namespace

cv::Mat DrawTrackingMarker() {
  cv::Mat marker(126, 168, CV_8UC1);
  for (int y = 0; y < marker.rows; ++y)
    for (int x = 0; x < marker.cols; ++x) {
      // Coarse blocks of 8 x 6 pixels, so the marker keeps its shape at 1 / 2.1 of its size.
      const int block = Hash(x / 8, y / 6) % 6;
      marker.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(100 + block * 30);
    }
  cv::rectangle(marker, cv::Rect(0, 0, marker.cols, marker.rows), cv::Scalar(250), 4);
  return marker;
}

cv::Mat DrawInfraredTemplate() {
  cv::Mat image(48, 48, CV_8UC1, cv::Scalar(20));
  cv::ellipse(image, cv::Point(24, 24), cv::Size(14, 20), 0, 0, 360, cv::Scalar(200), cv::FILLED);
  cv::circle(image, cv::Point(24, 14), 5, cv::Scalar(255), cv::FILLED);
  return image;
}

cv::Mat DrawTrackingPicture(int number) {
  cv::Mat grey(360, 640, CV_8UC1);
  // Eighths of the hash add 0 to 31, so the ground stays within 40 to 71, below the marker's
  // darkest grey of 100.
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x) grey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(40 + Hash(x / 3, y / 3) / 8);
  cv::Mat marker;
  cv::resize(DrawTrackingMarker(), marker, cv::Size(80, 60), 0, 0, cv::INTER_AREA);
  cv::Mat flipped;
  cv::flip(marker, flipped, 0);
  // The copy writes through a view into grey. OpenCV throws if the rectangle leaves the picture,
  // which limits number to -6 to 62: at 62 the right edge is 60 + 496 + 80 = 636.
  marker.copyTo(grey(cv::Rect(60 + 8 * number, 50 + 2 * number, marker.cols, marker.rows)));
  flipped.copyTo(grey(cv::Rect(520 - 6 * number, 240 - number, flipped.cols, flipped.rows)));
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  return colour;
}

std::string TrackingPicturePath(const std::string& root, int number) {
  char name[48];
  std::snprintf(name, sizeof name, "/c/QuillPNG/stream%03d_00001RGB.png", number);
  return root + name;
}

bool WriteImageFile(const std::string& path, const cv::Mat& image) {
  bool ok = false;
  try {
    ok = cv::imwrite(path, image);
  } catch (const cv::Exception&) {
    // An exception from the encoder ends as the same false and error line as a plain failed write.
    ok = false;
  }
  if (!ok) std::fprintf(stderr, "oxu_content: cannot write \"%s\"\n", path.c_str());
  return ok;
}

}  // namespace content
