#include "scenes/OtherCameraScript.h"

#include <cmath>

#include "platform/Random.h"
#include "render/DrawHelpers.h"

namespace oxu {

namespace {

// pi/2 as the single-precision constant the seed formula adds.
constexpr double kHalfPiSingle = 1.5707963705062866;

void Set(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// An orbit position (radius sin, 0, radius cos) at angle 0.1 t, sine and cosine in double precision,
// then scaled by 2.2 and by 0.6 as the shots are laid out.
void SetOrbit(float* eye, float radius, float t) {
    const double angle = 0.1 * static_cast<double>(t);
    const float x = static_cast<float>(radius * std::sin(angle));
    const float z = static_cast<float>(radius * std::cos(angle));
    Set(eye, x * 2.2f * 0.6f, 0.0f, z * 2.2f * 0.6f);
}

}  // namespace

uint32_t OtherCameraSeed(float t) {
    const double beat = static_cast<double>(t) * 0.5 * 130.0 / 60.0 - 0.1 + kHalfPiSingle;
    return static_cast<uint32_t>(static_cast<int32_t>(beat));
}

OtherCameraShot ComputeOtherCamera(float t) {
    SeedRandom(OtherCameraSeed(t));
    for (int i = 0; i < 1000; ++i) NextRandom();
    RandomUnit();

    // The cut's orbit speed: a signed value pushed away from 0 so that no cut stands still.
    float a = RandomUnit() * 2.0f - 1.0f;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a) < 0.5f) a *= 1.5f;
    }
    if (std::fabs(a) < 0.5f) a = 0.5f;
    const float scaled = static_cast<float>(a * 0.7);
    const float orbitAngle =
        static_cast<float>(static_cast<double>(scaled) * (static_cast<double>(t) * 0.15) * 8.0);
    RandomUnit();

    OtherCameraShot shot{};
    shot.fovDegrees = 70.0f + 14.0f * (1.0f - EaseCurve(t * 0.15f + 0.4f, 3.0f));
    Set(shot.eye, 0.0f, 0.0f, 6.6f - 4.0f * EaseCurve(t * 0.5f, 3.0f));
    Set(shot.target, 0.0f, 0.0f, 0.0f);
    float tilt = 0.0f;

    if (t > 111.0f) tilt = RandomUnit();
    if (t > 20.0f) SetOrbit(shot.eye, 3.0f, t);
    if (t > 34.0f) {
        const float height = RandomUnit();
        Set(shot.eye, 3.0f * std::sin(orbitAngle) * 2.2f * 0.6f, (6.0f * height - 3.0f) * 2.2f * 0.6f,
            3.0f * std::cos(orbitAngle) * 2.2f * 0.6f);
    }
    const double td = static_cast<double>(t);
    if (t > 40.0f && t < 45.0f) Set(shot.eye, 0.1f, static_cast<float>(26.0 - 6.0 * (td - 45.0)), 0.0f);
    if (t > 51.0f && t < 54.0f) Set(shot.eye, 0.1f, static_cast<float>(26.0 - 0.4 * (td - 45.0)), 0.0f);
    Set(shot.up, tilt, 1.0f, 0.0f);
    if (81.2 < td && t < 97.0f) Set(shot.eye, 0.0f, 4.4f, 3.0f + (t - 81.0f) * 1.8f * 0.8f);
    if (t > 97.0f && t < 101.0f) Set(shot.eye, 0.0f, 0.0f, 3.0f + (t - 97.0f) * 1.2f);
    if (t > 101.0f && td < 110.8) {
        SetOrbit(shot.eye, 6.0f, t);
        Set(shot.up, 0.0f, 1.0f, 0.0f);
    }
    if (t > 155.0f) SetOrbit(shot.eye, 3.0f, t);
    return shot;
}

}  // namespace oxu
