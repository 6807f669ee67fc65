// The contour curve texture: the dark areas of a black-and-white picture traced as outline curves,
// each resampled to 1600 evenly spaced points, one curve per band of rows of a 1600 x 1600 GL_RGB32F
// texture that the particle programs read as target positions.
//
// A contour pixel (x, y) of a W x H image (w2 = W / 2, h2 = H / 2) becomes the normalised point
// ((h2 - y) / h2, (w2 - x) / w2, 0), and a texel (-(aspect x p.y), p.x, 0), aspect = W / H: x keeps
// the picture's proportions, y runs over [-1, 1] with up positive. Texel (row j, column k) is
// element 1600 j + k; 5 texels in 100 (index mod 100 from 95) that no curve covers hold a random point
// of [-100, 100]^2 drawn from the calling thread's generator, the others (0, 0, 0).
// A missing or unreadable image is reported and makes no texture; a picture without contours is
// reported and gives the texture of the random points alone.
//
// Threads: BuildCurveTextureData, ExtractContoursToCurves and ExtractContours are CPU-only;
// ImageToCurveTexture needs the render thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "math/TSpline.h"

constexpr int kCurveTextureSize = 1600;

// Builds the texture and stores its GL name in *texture (0 when the image could not be read).
bool ImageToCurveTexture(uint32_t* texture, const std::string& path, bool stripes);

// The upload buffer of ImageToCurveTexture: 1600 x 1600 x 3 floats. False when the image could not
// be read (buffer empty).
bool BuildCurveTextureData(const std::string& path, bool stripes, std::vector<float>& buffer);

// Appends one curve per contour of an 8-bit single-channel image, in normalised coordinates. Mode 1:
// outer boundaries only (two-level hierarchy); any other mode: every contour with every boundary
// point. The first argument is not read.
void ExtractContoursToCurves(const void* unused, const cv::Mat& image, std::vector<TSpline>& curves, int mode);
// The same with the points (x, y, 0) in pixel coordinates.
void ExtractContours(const void* unused, const cv::Mat& image, std::vector<TSpline>& curves, int mode);
