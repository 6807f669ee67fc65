// Image files of every format the decoder reads (JPEG, PNG, TIFF, BMP), in colour and in grey: a
// decode gives a whole picture of the channels asked for, or says why it gives none.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/ImageFile.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A header may ask for up to 2^30 pixels, more memory than a fuzzing run has: the check keeps
  // the pictures small.
  const oxu::StoredImageCheck small = [](const oxu::StoredImage& stored) {
    return std::int64_t{stored.width} * stored.height > (1 << 20) ? std::string("too large for the fuzzer") : std::string();
  };
  for (const oxu::ImageChannels channels : {oxu::ImageChannels::Colour, oxu::ImageChannels::Grey}) {
    std::string what;
    const cv::Mat image = oxu::DecodeImage(data, size, channels, &what, small);
    if (image.empty()) {
      if (what.empty()) std::abort();
      continue;
    }
    if (image.type() != (channels == oxu::ImageChannels::Colour ? CV_8UC3 : CV_8UC1) || !image.isContinuous())
      std::abort();
    unsigned sum = 0;
    for (size_t i = 0; i < image.total() * image.elemSize(); ++i) sum += image.data[i];
    if (sum > 255u * image.total() * image.elemSize()) std::abort();
  }
  return 0;
}
