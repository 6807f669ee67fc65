// The rules of the show scene that depend on its clock alone: which video frame a frame shows, which of
// the two compute programs moves the particles and with what program time, and when the show is over.
// Pure functions; CPU only, any thread.
#pragma once
#include <string>

namespace oxu {

// The show ends in the first update that takes the scene clock past this many seconds.
constexpr float kOtherShowLength = 176.0f;

// True once the scene clock t has passed the end of the show (176.0 itself is not past it).
bool OtherShowIsOver(float t);

// Number of the video frame shown at scene time t, 0 to 2499. The sequence starts 44 frames in, jumps
// ahead by 200 frames at 20 s and starts again from frame 0 at 70 s and at 110 s (25 frames per second,
// single-precision arithmetic, truncated).
int OtherVideoFrameNumber(float t);

// "..//other//video2//video%05d.jpg" for frame n.
std::string OtherVideoFramePath(int n);

// What the compute pass runs at scene time t: program 1 before 20 s, program 2 from then on. Program 2's
// time runs backwards from 33 over the last 21 s (33 - 0.5 (t - 155) once t > 155), and it also gets the
// plain scene time as "ttime2".
struct OtherComputeStep {
    int program;      // 1 or 2
    float ttime;      // the program's "ttime"
    bool setTtime2;   // program 2 only
    float ttime2;     // the program's "ttime2" when setTtime2
};
OtherComputeStep OtherComputeStepAt(float t);

// The compute program whose particles are drawn at scene time t: 1 before 20 s, else 2.
int OtherDrawnProgram(float t);

}  // namespace oxu
