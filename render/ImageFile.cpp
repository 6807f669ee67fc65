#include "render/ImageFile.h"

#include <opencv2/imgcodecs.hpp>
#include <string>

#include "platform/Paths.h"

namespace oxu {

cv::Mat ReadImageFile(std::string_view path, ImageChannels channels) {
  const int mode = channels == ImageChannels::Colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE;
  cv::Mat image;
  try {
    image = cv::imread(ResolvePath(path), mode | cv::IMREAD_IGNORE_ORIENTATION);
  } catch (const cv::Exception&) {
    return cv::Mat();
  }
  if (!image.empty() && !image.isContinuous()) image = image.clone();
  return image;
}

}  // namespace oxu
