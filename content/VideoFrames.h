// The show's video sequence "video%05d.jpg": abstract imagery that evolves over the sequence and flashes
// on the music's eighth notes (see ShowTimeline.h for how the pulse is placed).
//
// Frame f shows the moment f / 25 s of the sequence's own time: a domain-warped colour field, flowing
// Lissajous ribbons, rings that open on every pulse, a turning polygon and drifting sparks, with a soft
// glow and a vignette. The show reads frames 0 to LastVideoFrame() as 640 x 360 three-channel images.
// CPU only; frames are independent, so any thread may render any frame.
#pragma once
#include <string>

#include <opencv2/core.hpp>

namespace content {

constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 360;

cv::Mat RenderVideoFrame(int frame, int width, int height);

// "<folder>/video%05d.jpg" for a frame number.
std::string VideoFramePath(const std::string& folder, int frame);

}  // namespace content
