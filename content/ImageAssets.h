// The show's still images: the two credit pages, the contour picture "1.jpg" (a dark shape on a light
// ground, traced into particle curves), the marble texture and the loader image.
// CPU only (OpenCV drawing); any thread may call these.
#pragma once
#include <string>

#include <opencv2/core.hpp>

namespace content {

// 1280 x 720, white text on black: page 1 names the production, page 2 lists who made it.
cv::Mat DrawCreditPage(int page);

// A light ground with the letters "OXU" inside a ring, all in dark strokes.
cv::Mat DrawContourPicture(int width, int height);

// Veined marble.
cv::Mat DrawMarble(int size);

// The loader image: the title on a dark gradient.
cv::Mat DrawLoaderImage(int width, int height);

// The bytes to write for a picture that every scene loads without the red-blue swap and shows as its
// texture's red, green and blue: the picture's blue, green, red order turned round, so such a reader's
// red is the picture's red (the file itself then looks red-blue exchanged).
cv::Mat ForUnswappedRead(const cv::Mat& picture);

// Writes a 3-channel image as a JPEG; false, after an error line naming the file, on failure.
bool WriteJpeg(const std::string& path, const cv::Mat& image, int quality = 92);

}  // namespace content
