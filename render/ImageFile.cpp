#include "render/ImageFile.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Paths.h"

namespace oxu {

bool JpegEndsBeforeItsEndMarker(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
  const uint8_t* const end = data + size;
  const uint8_t* p = data + 2;
  for (;;) {
    // The next marker: bytes before it are skipped (the decoder warns of them itself), and so are
    // fill bytes 0xFF.
    p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
    if (p == nullptr) return true;
    while (p < end && *p == 0xFF) ++p;
    if (p == end) return true;
    const uint8_t marker = *p++;
    if (marker == 0xD9) return false;                                  // end of image
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (end - p < 2) return true;
    const size_t length = static_cast<size_t>(p[0]) << 8 | p[1];
    if (length < 2) return false;  // not a marker segment: a corrupt stream, not a cut one
    if (static_cast<size_t>(end - p) < length) return true;
    p += length;
    if (marker != 0xDA) continue;
    // Entropy-coded data after a start of scan runs to the first 0xFF that is neither a stuffed
    // zero nor a restart marker.
    for (;;) {
      p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
      if (p == nullptr || end - p < 2) return true;
      const uint8_t next = p[1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        p += 2;
      } else if (next == 0xFF) {
        p += 1;
      } else {
        break;
      }
    }
  }
}

cv::Mat ReadImageFile(std::string_view path, ImageChannels channels) {
  const int mode = channels == ImageChannels::Colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, nullptr) || bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return cv::Mat();
  // The decoder's own warning for such a file ("Premature end of JPEG file") names no file: this
  // line, just before it, does.
  if (JpegEndsBeforeItsEndMarker(bytes.data(), bytes.size())) {
    std::cerr << "Image: " << path << ": its JPEG data ends before the end marker (the file is cut short)"
              << std::endl;
  }
  cv::Mat image;
  try {
    const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8U, bytes.data());
    image = cv::imdecode(encoded, mode | cv::IMREAD_IGNORE_ORIENTATION);
  } catch (const cv::Exception&) {
    return cv::Mat();
  }
  if (!image.empty() && !image.isContinuous()) image = image.clone();
  return image;
}

}  // namespace oxu
