#include "content/ShowTimeline.h"

#include <cmath>

namespace content {

int VideoFrameAt(float t) {
    int n = static_cast<int>(25.0f * t + 44.0f) % 2500;
    if (t > 20.0f) n = static_cast<int>(25.0f * t + 244.0f) % 2500;
    if (t > 70.0f) n = static_cast<int>(25.0f * (t - 70.0f)) % 2500;
    if (t > 110.0f) n = static_cast<int>(25.0f * (t - 110.0f)) % 2500;
    return n;
}

int LastVideoFrame() {
    int last = 0;
    for (int ms = 0; ms <= static_cast<int>(kShowSeconds * 1000.0); ++ms) {
        int n = VideoFrameAt(static_cast<float>(ms / 1000.0));
        if (n > last) last = n;
    }
    // The rule's largest values lie just below the 70 s switch, where the millisecond scan may fall
    // a hair short of the boundary.
    int atSwitch = VideoFrameAt(70.0f);
    return atSwitch > last ? atSwitch : last;
}

int NearestBeat(double seconds) { return static_cast<int>(std::lround(seconds / kBeatSeconds)); }

double VideoPulseOffset() {
    // Scene time minus frame time in each of the four playback rules, in eighth notes.
    const double offsets[4] = {-44.0 / 25.0, -244.0 / 25.0, 70.0, 110.0};
    const double eighth = kBeatSeconds * 0.5;
    // Pick the phase that minimises the largest distance to the music's eighth-note grid.
    double bestPhase = 0.0, bestWorst = 1.0;
    for (int step = 0; step < 1000; ++step) {
        double phase = step / 1000.0;
        double worst = 0.0;
        for (double offset : offsets) {
            double f = offset / eighth - phase;
            f -= std::floor(f);
            worst = std::fmax(worst, std::fmin(f, 1.0 - f));
        }
        if (worst < bestWorst) {
            bestWorst = worst;
            bestPhase = phase;
        }
    }
    return bestPhase;
}

}  // namespace content
