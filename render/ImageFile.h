// The one reader of image files for textures and data (pictures, frame sequences, stroke and
// contour images): OpenCV decodes the file and the pixels come back as the file stores them.
// An orientation tag of the file (EXIF, written by cameras and phones) is not applied, so a picture
// keeps its stored width, height and row order.
//
// Threads: CPU only; any thread may call it.
#pragma once
#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace oxu {

enum class ImageChannels {
  Colour,  // 8-bit, three channels in blue, green, red order
  Grey,    // 8-bit, one channel
};

// The pixels of the image file at path (resolved by ResolvePath), top row first, rows contiguous;
// an empty image when the file is missing or cannot be decoded. A JPEG file cut short prints
// "Image: <path>: ..." on standard error before the decoder's own warning, which names no file.
cv::Mat ReadImageFile(std::string_view path, ImageChannels channels);

// Whether bytes that begin as a JPEG stream (the start-of-image marker) end before its end-of-image
// marker: a file cut short. False for anything else, a corrupt but whole stream included.
bool JpegEndsBeforeItsEndMarker(const std::uint8_t* data, std::size_t size);

}  // namespace oxu
