// The show's soundtrack "Velmora.mp3": a 130 BPM piece of our own, synthesised from note events.
//
// The show rewinds the music to 0 on its first frame, so music time equals scene time: every camera shot
// (ShowTimeline.h) starts a new section on the beat nearest to its time, each section starting on its
// own downbeat. Drums (kick, snare, hats, rolls), a rolling bass, detuned-saw pads, plucked arpeggios
// and an FM lead are mixed with kick side-chain ducking, a ping-pong delay and a reverb, then scaled so
// that the loudest sample peaks at kPeakLevel (no clipping). Sections with drums hand over to breaks and
// builds (snare rolls and noise risers) before the drops.
// CPU only; the synthesis is split over threads with results that do not depend on the thread count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int kSampleRate = 44100;
constexpr double kSoundtrackSeconds = 232.0;
constexpr float kPeakLevel = 0.89f;

// What plays in a section.
enum SectionPart : uint32_t {
    kPartKick = 1u << 0,
    kPartSnare = 1u << 1,
    kPartHats = 1u << 2,
    kPartOpenHats = 1u << 3,
    kPartBass = 1u << 4,
    kPartPad = 1u << 5,
    kPartArp = 1u << 6,
    kPartLead = 1u << 7,
    kPartRoll = 1u << 8,     // snare roll over the section's last beats
    kPartRiser = 1u << 9,    // noise riser over the section's last beats
    kPartImpact = 1u << 10,  // a low boom on the section's first beat
    kPartSwell = 1u << 11,   // pads swell in and cut off, as if played backwards
};

struct SoundtrackSection {
    const char* name;
    int startBeat;  // beat index from music time 0
    int endBeat;
    uint32_t parts;
    float brightnessFrom;  // filter opening from 0 (closed) to 1 at the section's start ...
    float brightnessTo;    // ... and at its end
    int progression;       // which chord progression the section plays
};

// The arrangement of a soundtrack of the given length, sections in order, covering it without gaps.
std::vector<SoundtrackSection> SoundtrackSections(double seconds);

// Interleaved stereo at kSampleRate, round(seconds x kSampleRate) frames.
std::vector<float> SynthesiseSoundtrack(double seconds, int threads);

}  // namespace content
