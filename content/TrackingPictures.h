// The pictures the tracking experiments search: the templates and a numbered picture sequence.
//   c/temp/template2.png, c/temp/template2.bmp   a 168 x 126 grey marker (values 100 to 250, so a
//                                                contrast stretch of 1.5 v - 128 keeps its shape)
//   c/temp/template.bmp                          a 48 x 48 bright blob on dark, the shape of the
//                                                simulated sensor's infrared figure at a small scale
//   c/QuillPNG/stream%03d_00001RGB.png, 1 to 30  640 x 360 colour pictures of a textured ground with the
//                                                marker at 1 / 2.1 of its size twice: upright, and
//                                                upside down, both drifting with the number
// Pure drawing, any thread.
#pragma once
#include <string>

#include <opencv2/core.hpp>

namespace content {

constexpr int kTrackingSequenceLength = 30;

cv::Mat DrawTrackingMarker();
cv::Mat DrawInfraredTemplate();
cv::Mat DrawTrackingPicture(int number);

std::string TrackingPicturePath(const std::string& root, int number);

// Writes any image OpenCV can encode by the path's extension; false, after an error line naming the
// file, on failure.
bool WriteImageFile(const std::string& path, const cv::Mat& image);

}  // namespace content
