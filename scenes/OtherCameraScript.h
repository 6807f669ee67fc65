// The show's camera: fixed shots at fixed scene times and, between them, random cuts whose pattern is
// re-seeded every second beat of the music (130 beats per minute, so every 12/13 s of scene time).
//
// ComputeOtherCamera is a pure function of the scene time t apart from the random generator: it seeds
// the calling thread's generator itself (oxu::SeedRandom) and then draws a fixed sequence from it, so the
// shot depends on t alone. It leaves the calling thread's generator in the state those draws end in.
// CPU only; any thread may call it (the show calls it on the render thread every frame).
#pragma once
#include <cstdint>

namespace oxu {

// One camera set-up: eye, target and up vector in world space, vertical field of view in degrees.
struct OtherCameraShot {
    float eye[3];
    float target[3];
    float up[3];
    float fovDegrees;
};

// The seed of the random cuts at scene time t: the whole part of t x 0.5 x 130 / 60 - 0.1 + pi/2
// (pi/2 rounded to single precision), computed in double precision.
uint32_t OtherCameraSeed(float t);

// The shot at scene time t.
OtherCameraShot ComputeOtherCamera(float t);

}  // namespace oxu
