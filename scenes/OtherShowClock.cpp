#include "scenes/OtherShowClock.h"

#include <cstdio>

namespace oxu {

bool OtherShowIsOver(float t) { return t > kOtherShowLength; }

namespace {

constexpr int kVideoFrameCount = 2500;

// The scene clock never runs below 0, but a frame number must stay a valid index whatever t is.
int WrapFrame(int n) {
    n %= kVideoFrameCount;
    return n < 0 ? n + kVideoFrameCount : n;
}

}  // namespace

int OtherVideoFrameNumber(float t) {
    int n = WrapFrame(static_cast<int>(25.0f * t + 44.0f));
    if (t > 20.0f) n = WrapFrame(static_cast<int>(25.0f * t + 244.0f));
    if (t > 70.0f) n = WrapFrame(static_cast<int>(25.0f * (t - 70.0f)));
    if (t > 110.0f) n = WrapFrame(static_cast<int>(25.0f * (t - 110.0f)));
    return n;
}

std::string OtherVideoFramePath(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "video%05d.jpg", n);
    return std::string("..//other//video2//") + name;
}

OtherComputeStep OtherComputeStepAt(float t) {
    if (t < 20.0f) return {1, t, false, 0.0f};
    const float ttime = t > 155.0f ? 33.0f - 0.5f * (t - 155.0f) : t;
    return {2, ttime, true, t};
}

int OtherDrawnProgram(float t) { return t < 20.0f ? 1 : 2; }

}  // namespace oxu
