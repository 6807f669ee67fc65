/*
 * Turns a picture into a square float texture of outline points. Dark pixels become the
 * foreground, are optionally cut into stripes by their distance from the edge, then traced into
 * contours, normalised and resampled. The curves are written over a buffer already filled with
 * zeros and scattered random points, so whatever no curve reaches keeps that filling. GL is
 * touched only after the buffer is complete, and the two contour extractors share one tracing
 * helper and differ only in how they convert a pixel.
 */
#include "assets/ImageToCurveTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "assets/BinaryReader.h"
#include "platform/Random.h"
#include "render/ImageFile.h"

namespace {

// The contours a mode asks for, in the contour finder's order.
std::vector<std::vector<cv::Point>> FindContours(const cv::Mat& image, int mode) {
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::Mat work = image.clone();  // older finders wrote into their input
  if (mode == 1) {
    cv::findContours(work, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    // Follow the chain of next contours at the top level: the outer boundaries, holes left out.
    std::vector<std::vector<cv::Point>> outer;
    // The first element of a hierarchy entry is the next contour on the same level, or -1 after
    // the last one, which ends the walk.
    for (int i = contours.empty() ? -1 : 0; i >= 0 && i < static_cast<int>(contours.size()); i = hierarchy[static_cast<size_t>(i)][0]) {
      outer.push_back(contours[static_cast<size_t>(i)]);
    }
    return outer;
  }
  cv::findContours(work, contours, hierarchy, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  return contours;
}

template <typename Convert>
void AppendCurves(const cv::Mat& image, std::vector<TSpline>& curves, int mode, Convert convert) {
  for (const std::vector<cv::Point>& contour : FindContours(image, mode)) {
    TSpline curve;
    curve.points.reserve(contour.size());
    for (const cv::Point& p : contour) curve.points.push_back(convert(p));
    // The points are filled directly, so count has to be brought in line with the vector by hand.
    curve.count = static_cast<int>(curve.points.size());
    curves.push_back(std::move(curve));
  }
}

}  // namespace

void ExtractContoursToCurves(const void*, const cv::Mat& image, std::vector<TSpline>& curves, int mode) {
  // For 640 x 480 the halves are 320 and 240: pixel (0, 0) gives (1, 1) and pixel (320, 240) gives
  // (0, 0). The vertical coordinate comes first.
  const int w2 = image.cols / 2, h2 = image.rows / 2;
  // An image one pixel wide or high has no half to normalise by; its points stay on the axis.
  const double sx = w2 > 0 ? 1.0 / w2 : 0.0, sy = h2 > 0 ? 1.0 / h2 : 0.0;
  AppendCurves(image, curves, mode, [&](const cv::Point& p) {
    return TVector(static_cast<float>((h2 - p.y) * sy), static_cast<float>((w2 - p.x) * sx), 0.0f);
  });
}

void ExtractContours(const void*, const cv::Mat& image, std::vector<TSpline>& curves, int mode) {
  AppendCurves(image, curves, mode, [](const cv::Point& p) {
    return TVector(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
  });
}

bool BuildCurveTextureData(const std::string& path, bool stripes, std::vector<float>& buffer) {
  buffer.clear();
  std::string what;
  cv::Mat grey = oxu::ReadImageFile(path, oxu::ImageChannels::Grey, &what);
  if (grey.empty()) {
    oxu::ReportLoadError("Curve texture", path, "cannot be read as an image: " + what);
    return false;
  }
  // Values up to 128 become 255 and brighter ones 0, since the steps below take non-zero pixels as
  // the shape.
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY_INV);
  cv::Mat distance;
  cv::distanceTransform(grey, distance, cv::DIST_L2, 3);
  const float aspect = static_cast<float>(grey.cols) / static_cast<float>(grey.rows);
  if (stripes) {
    for (int y = 0; y < grey.rows; ++y) {
      const float* d = distance.ptr<float>(y);
      uint8_t* g = grey.ptr<uint8_t>(y);
      // Distance 0 has sine 0, so the background stays black. Inside the shape, distance 1 gives
      // sin 2 > 0 and black, distance 2 gives sin 4 < 0 and white.
      for (int x = 0; x < grey.cols; ++x) g[x] = std::sin(2 * d[x]) < 0 ? 255 : 0;
    }
  }
  std::vector<TSpline> curves;
  ExtractContoursToCurves(nullptr, grey, curves, 0);
  for (TSpline& curve : curves) {
    curve.Resample(180, 3);
    curve.Resample(kCurveTextureSize, 3);
  }

  const size_t texels = static_cast<size_t>(kCurveTextureSize) * kCurveTextureSize;
  buffer.assign(3 * texels, 0.0f);
  for (size_t i = 0; i < texels; ++i) {
    float x = static_cast<float>(oxu::NextRandom() / 32767.0) * 200 - 100;
    float y = static_cast<float>(oxu::NextRandom() / 32767.0) * 200 - 100;
    // Both numbers are drawn before this test, so each texel advances the generator by two even
    // when it ends up zero.
    if (i % 100 < 95) x = y = 0;
    buffer[3 * i] = x;
    buffer[3 * i + 1] = y;
  }
  const int c = static_cast<int>(curves.size());
  if (c == 0) {
    oxu::ReportLoadError("Curve texture", path, "has no dark area to trace; the texture holds the scattered points only");
    return true;
  }
  for (int j = 0; j < kCurveTextureSize; ++j) {
    // Bands run from the last curve to the first. With c = 3, rows 0 to 533 take curve 2, rows 534
    // to 1066 curve 1 and the rest curve 0.
    const int which = c - 1 - static_cast<int>(static_cast<double>(static_cast<float>(j)) / 1600.0 * c);
    const TSpline& curve = curves[static_cast<size_t>(which)];
    const int columns = std::min({curve.count, static_cast<int>(curve.points.size()), kCurveTextureSize});
    for (int k = 0; k < columns; ++k) {
      const TVector& p = curve.points[static_cast<size_t>(k)];
      float* texel = &buffer[3 * (static_cast<size_t>(j) * kCurveTextureSize + static_cast<size_t>(k))];
      // Swaps the axes back: p.y is horizontal and positive to the left, hence the minus sign, and
      // p.x is vertical.
      texel[0] = -(aspect * p.y);
      texel[1] = p.x;
      texel[2] = 0;
    }
  }
  return true;
}

bool ImageToCurveTexture(uint32_t* texture, const std::string& path, bool stripes) {
  std::vector<float> buffer;
  if (!BuildCurveTextureData(path, stripes, buffer)) {
    *texture = 0;
    return false;
  }
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, kCurveTextureSize, kCurveTextureSize, 0, GL_RGB, GL_FLOAT, buffer.data());
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return true;
}
