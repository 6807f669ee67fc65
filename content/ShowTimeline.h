// What the generated content must agree on with the show: its tempo, its shot times and the rule that
// picks a video frame from the scene clock. The soundtrack places its sections on the shot times and the
// video frames pulse on the music's eighth notes.
// Pure functions; any thread may call them.
#pragma once
#include <array>

namespace content {

constexpr double kBeatsPerMinute = 130.0;
constexpr double kBeatSeconds = 60.0 / kBeatsPerMinute;
constexpr double kShowSeconds = 176.0;

// Scene times at which the show's camera changes shot, the show's end included.
constexpr std::array<double, 13> kShotTimes = {0.0, 20.0, 34.0, 40.0, 45.0, 51.0, 54.0,
                                               81.2, 97.0, 101.0, 110.8, 155.0, 176.0};

// The video frame number that the show reads at scene time t (single-precision arithmetic, truncated,
// the last rule that applies wins).
int VideoFrameAt(float t);

// The highest frame number VideoFrameAt names for 0 <= t <= kShowSeconds.
int LastVideoFrame();

// The beat index (counted from 0 at music time 0) closest to a time in seconds.
int NearestBeat(double seconds);

// The video frames count eighth notes in their own time: frame f is at pulse count
// f / 25 / (kBeatSeconds / 2) + VideoPulseOffset() and flashes when the count passes a whole number.
// The show plays the frame sequence from four different starting points; the offset is chosen so that
// those flashes fall within a small fraction of a beat of the music's eighth notes in all four.
double VideoPulseOffset();

}  // namespace content
