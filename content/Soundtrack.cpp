/*
 * Composes and renders a stereo track offline. SoundtrackSections lays the show's shot times on
 * the beat grid, AddSection turns a section into timed notes, and RenderNote synthesises a note
 * into a dry bus and two effect sends. SynthesiseSoundtrack sorts the notes, renders fixed chunks
 * in parallel, then runs the effects over the whole track: the delay must precede the reverb
 * because it also feeds the reverb send. Notes carry their own seeds and are computed from their
 * first frame, so a note crossing a chunk boundary continues unbroken.
 */
#include "content/Soundtrack.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/Noise.h"
#include "platform/ParallelFor.h"
#include "content/ShowTimeline.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

enum class Instrument { Kick, Snare, ClosedHat, OpenHat, Bass, Pad, Arp, Lead, Riser, Impact };

struct Note {
    double start;   // seconds
    double length;  // seconds the note is held; the release follows
    Instrument instrument;
    float pitch;       // MIDI note number
    float velocity;    // 0 to 1
    float pan;         // -1 left to 1 right
    float brightness;  // 0 to 1, filter opening
    bool ducked;       // side-chained to the kick
    bool swell;        // reversed envelope (pads)
    uint32_t seed;
};

// Three buses: the dry mix and the sends into the delay and the reverb.
struct Buses {
    // The three pointers address frame `first` of their bus and span 2 * count floats, left and
    // right alternating.
    float* dry;
    float* delay;
    float* reverb;
    int64_t first;  // frame index of element 0
    int64_t count;  // frames
};

double BeatTime(double beat) { return beat * kBeatSeconds; }

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Band-limited step correction for a saw with phase p in [0, 1) and phase step dt.
float PolyBlep(float p, float dt) {
    // The correction is -1 right after the wrap and nears 1 just before it. Saw subtracts it from
    // a ramp that stands at -1 and 1 there, so both sides of the jump meet at 0. With dt = 0.01
    // and p = 0.005 it is -0.25.
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1.0f;
    }
    if (p > 1.0f - dt) {
        p = (p - 1.0f) / dt;
        return p * p + p + p + 1.0f;
    }
    return 0.0f;
}

struct Saw {
    float phase = 0.0f;
    float Next(float hz) {
        float dt = hz / kSampleRate;
        float value = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return value;
    }
};

// A one-pole filter whose cutoff may change from sample to sample. Two in series fall off more
// steeply, and the input minus the output serves as a high-pass. The state carries over between
// calls, so an instance belongs to one signal and must see its samples in order.
struct LowPass {
    float state = 0.0f;
    float Next(float x, float hz) {
        float a = 1.0f - std::exp(static_cast<float>(-kTwoPi) * std::min(hz, 18000.0f) / kSampleRate);
        state += a * (x - state);
        return state;
    }
};

// The noise is looked up by absolute frame number rather than drawn from a running generator, so
// it does not depend on where a chunk begins.
float White(int64_t sample, uint32_t seed) { return HashSigned(static_cast<uint32_t>(sample), seed); }

// The kick side-chain: gain dips on every beat and recovers within it.
float Duck(double seconds) {
    // The dip follows the beat grid, not the kick notes. The gain is 0.45 on the beat and, with
    // 0.46 s to a beat, is back to about 0.99 just before the next.
    double beat = seconds / kBeatSeconds;
    double since = (beat - std::floor(beat)) * kBeatSeconds;
    return static_cast<float>(1.0 - 0.55 * std::exp(-since * 9.0));
}

// Seconds a note sounds on after it is released; the drums ring out in this time.
float Release(Instrument instrument) {
    // RenderNote stops at the held length plus this time, so a longer fade in an instrument's
    // envelope needs a larger value here. Riser takes the default, as it falls silent at its held
    // length.
    switch (instrument) {
        case Instrument::Pad: return 1.2f;
        case Instrument::Lead: return 0.25f;
        case Instrument::Bass: return 0.03f;
        case Instrument::Arp: return 0.35f;
        case Instrument::Kick: return 0.05f;
        case Instrument::Snare: return 0.3f;
        case Instrument::ClosedHat: return 0.05f;
        case Instrument::OpenHat: return 0.35f;
        case Instrument::Impact: return 0.5f;
        default: return 0.0f;
    }
}

// Every note's last 5 ms fade to silence, so no note ends with a click.
constexpr float kEndFadeSeconds = 0.005f;

// Renders one note into the buses, computing it from its start (filters keep state) and writing only
// the frames inside the buses' window.
void RenderNote(const Note& note, const Buses& buses) {
    const int64_t start = static_cast<int64_t>(std::llround(note.start * kSampleRate));
    const double tail = note.length + Release(note.instrument);
    const int64_t frames = static_cast<int64_t>(tail * kSampleRate) + 1;
    const int64_t end = std::min(start + frames, buses.first + buses.count);
    // A note that ended before the window or starts after it needs no work. One that merely began
    // earlier is still computed from its start.
    if (end <= buses.first || start >= buses.first + buses.count) return;

    // Equal-power panning: the squares of the two gains add up to 1, so loudness holds wherever
    // the note sits. The centre gives 0.707 on both sides.
    const float panLeft = std::sqrt(0.5f * (1.0f - note.pan)), panRight = std::sqrt(0.5f * (1.0f + note.pan));
    const float hz = MidiToHz(note.pitch);
    const float held = static_cast<float>(note.length);
    Saw saws[3];
    for (int i = 0; i < 3; ++i) saws[i].phase = HashUnit(note.seed, 60 + i);
    LowPass lp[4];
    float previousNoise = 0.0f;
    double phase = 0.0;

    for (int64_t s = start; s < end; ++s) {
        const float t = static_cast<float>(s - start) / kSampleRate;
        float left = 0.0f, right = 0.0f, mono = 0.0f;
        float delaySend = 0.0f, reverbSend = 0.0f;
        switch (note.instrument) {
            case Instrument::Kick: {
                // The integral, in cycles, of the frequency 48 + 130 * exp(-28 t), which falls
                // from 178 Hz towards 48 Hz. Integrating lets the pitch glide without a jump in
                // phase.
                double sweep = 48.0 * t + (130.0 / 28.0) * (1.0 - std::exp(-28.0 * t));
                float body = static_cast<float>(std::sin(kTwoPi * sweep)) * std::exp(-5.5f * t);
                float click = White(s, note.seed) * std::exp(-300.0f * t) * 0.35f;
                float fade = t < held ? 1.0f : std::max(0.0f, 1.0f - (t - held) * 200.0f);
                mono = std::tanh(1.7f * (body + click)) * fade * 0.95f;
                break;
            }
            case Instrument::Snare: {
                float tone = std::sin(static_cast<float>(kTwoPi) * 190.0f * t) * std::exp(-22.0f * t) * 0.5f +
                             std::sin(static_cast<float>(kTwoPi) * 330.0f * t) * std::exp(-30.0f * t) * 0.25f;
                float noise = White(s, note.seed);
                float bright = noise - lp[0].Next(noise, 1200.0f);
                mono = (tone + bright * std::exp(-14.0f * t) * 0.85f) * 0.6f;
                reverbSend = 0.3f;
                break;
            }
            case Instrument::ClosedHat:
            case Instrument::OpenHat: {
                float noise = White(s, note.seed);
                // The difference of neighbouring samples weakens low frequencies, and subtracting
                // the low-pass below takes off more of them, leaving a hiss. Within this case the
                // decay rate alone tells the two hats apart: after 50 ms the closed one is at 3%
                // and the open one at 64%.
                float high = noise - previousNoise;
                previousNoise = noise;
                float decay = note.instrument == Instrument::ClosedHat ? 70.0f : 9.0f;
                mono = (high - lp[0].Next(high, 7000.0f)) * std::exp(-decay * t) * 0.5f;
                reverbSend = 0.12f;
                break;
            }
            case Instrument::Bass: {
                float attack = std::min(1.0f, t / 0.003f);
                float release = t < held ? 1.0f : std::max(0.0f, 1.0f - (t - held) / 0.03f);
                float env = attack * release * (0.7f + 0.3f * std::exp(-8.0f * t));
                float raw = saws[0].Next(hz) * 0.6f + static_cast<float>(std::sin(phase)) * 0.9f;
                phase += kTwoPi * hz * 0.5 / kSampleRate;
                float cutoff = 120.0f + (400.0f + 2200.0f * note.brightness) * std::exp(-12.0f * t);
                mono = lp[1].Next(lp[0].Next(raw, cutoff), cutoff) * env;
                break;
            }
            case Instrument::Pad: {
                float env;
                if (note.swell) {
                    // A swell rises with the square of time, so it is at a quarter of its level
                    // halfway through, and it drops to nothing in the 20 ms after the held length.
                    env = t < held ? std::pow(t / held, 2.0f) : std::max(0.0f, 1.0f - (t - held) / 0.02f);
                } else {
                    float attack = std::min(1.0f, t / 0.45f);
                    float release = t < held ? 1.0f : std::max(0.0f, 1.0f - (t - held) / Release(Instrument::Pad));
                    env = attack * release;
                }
                float detune[3] = {0.9952f, 1.0f, 1.0048f};
                float wobble = 1.0f + 0.15f * std::sin(static_cast<float>(kTwoPi) * 0.21f * t + note.seed % 7);
                float cutoff = (300.0f + 3600.0f * note.brightness * note.brightness) * wobble;
                // The middle saw goes to both sides, while the outer two, about 8 cents flat and
                // sharp, go left and right, which makes the chord wide. It is stepped once here
                // and shared, as a second call to Next would advance its phase twice per frame.
                float centre = 0.5f * saws[1].Next(hz * detune[1]);
                float l = lp[1].Next(lp[0].Next(saws[0].Next(hz * detune[0]) + centre, cutoff), cutoff);
                float r = lp[3].Next(lp[2].Next(saws[2].Next(hz * detune[2]) + centre, cutoff), cutoff);
                left = l * env * 0.5f;
                right = r * env * 0.5f;
                reverbSend = 0.55f;
                break;
            }
            case Instrument::Arp: {
                float release = t < held ? 1.0f : std::max(0.0f, 1.0f - (t - held) / Release(Instrument::Arp));
                float env = std::exp(-7.0f * t) * release * std::min(1.0f, t / 0.002f);
                float raw = saws[0].Next(hz) - saws[1].Next(hz * 1.003f) * 0.6f;
                float cutoff = 300.0f + (1500.0f + 4500.0f * note.brightness) * std::exp(-16.0f * t);
                mono = lp[1].Next(lp[0].Next(raw, cutoff), cutoff) * env * 0.6f;
                delaySend = 0.4f;
                reverbSend = 0.25f;
                break;
            }
            case Instrument::Lead: {
                float attack = std::min(1.0f, t / 0.012f);
                float release = t < held ? 1.0f : std::max(0.0f, 1.0f - (t - held) / Release(Instrument::Lead));
                float vibrato = 1.0f + 0.004f * std::min(1.0f, std::max(0.0f, (t - 0.18f) * 4.0f)) *
                                           std::sin(static_cast<float>(kTwoPi) * 5.5f * t);
                // The modulator runs at twice the carrier frequency. Its index falls from 2.9 at
                // the onset towards 0.5, so the tone starts bright and mellows while it is held.
                float index = 2.4f * std::exp(-3.0f * t) + 0.5f;
                double carrier = kTwoPi * hz * vibrato * t;
                float modulator = std::sin(static_cast<float>(carrier * 2.0));
                mono = std::sin(static_cast<float>(carrier) + index * modulator) * attack * release * (0.75f + 0.25f * std::exp(-4.0f * t)) * 0.45f;
                delaySend = 0.3f;
                reverbSend = 0.4f;
                break;
            }
            case Instrument::Riser: {
                float progress = std::min(1.0f, t / held);
                // The sweep climbs from 200 Hz to twelve times that, 2400 Hz, over the held
                // length, by equal ratios in equal times: it is at 693 Hz in the middle. The two
                // filters keep the noise between about half and double this frequency.
                float sweepHz = 200.0f * std::pow(12.0f, progress);
                float noise = White(s, note.seed);
                float band = lp[1].Next(noise - lp[0].Next(noise, sweepHz * 0.5f), sweepHz * 2.0f);
                float tone = saws[0].Next(sweepHz * 0.5f) * 0.15f;
                float cut = t < held ? 1.0f : 0.0f;
                mono = (band * 1.6f + tone) * progress * progress * cut * 0.5f;
                reverbSend = 0.5f;
                break;
            }
            case Instrument::Impact: {
                // Another integrated frequency, as for the kick: 90 Hz at the start, sinking
                // towards 35 Hz.
                double sweep = 35.0 * t + (55.0 / 6.0) * (1.0 - std::exp(-6.0 * t));
                float boom = static_cast<float>(std::sin(kTwoPi * sweep)) * std::exp(-2.6f * t);
                float noise = lp[0].Next(White(s, note.seed), 2500.0f) * std::exp(-7.0f * t);
                mono = (boom * 0.9f + noise * 1.2f) * std::min(1.0f, t / 0.004f);
                reverbSend = 0.6f;
                break;
            }
        }
        // Earlier frames are computed and dropped, because the oscillators and filters must reach
        // the window in the state an unbroken run would have given them.
        if (s < buses.first) continue;
        const float endFade = std::min(1.0f, static_cast<float>(start + frames - s) / (kEndFadeSeconds * kSampleRate));
        float gain = endFade * note.velocity * (note.ducked ? Duck(static_cast<double>(s) / kSampleRate) : 1.0f);
        left = (left + mono * panLeft) * gain;
        right = (right + mono * panRight) * gain;
        const int64_t i = 2 * (s - buses.first);
        buses.dry[i] += left;
        buses.dry[i + 1] += right;
        buses.delay[i] += left * delaySend;
        buses.delay[i + 1] += right * delaySend;
        buses.reverb[i] += left * reverbSend;
        buses.reverb[i + 1] += right * reverbSend;
    }
}

// Chords as MIDI notes, voiced around middle C, with their bass roots.
struct Chord {
    std::array<float, 3> notes;
    float root;
};
const Chord kAm{{57, 60, 64}, 33}, kF{{57, 60, 65}, 29}, kC{{55, 60, 64}, 36}, kG{{55, 59, 62}, 31},
    kEm{{55, 59, 64}, 28}, kDm{{57, 62, 65}, 38};
const std::array<std::array<Chord, 4>, 3> kProgressions = {{{kAm, kF, kC, kG}, {kF, kG, kEm, kAm}, {kAm, kDm, kF, kEm}}};

// Beats count from the phrase's start. A phrase must stay sorted by beat, because AddSection stops
// at the first note that overruns the section, and must end within 16 beats, where the next phrase
// begins.
struct MelodyNote {
    float beat, length, pitch;
};
// Two four-bar phrases over A minor pentatonic; the second answers the first.
const MelodyNote kPhraseA[] = {{0, 1.5f, 76}, {1.5f, 0.5f, 74}, {2, 1, 72}, {3, 1, 69}, {4, 1.5f, 72}, {5.5f, 0.5f, 74},
                               {6, 2, 76},    {8, 1, 79},       {9, 1, 76}, {10, 1, 74}, {11, 1, 72}, {12, 1.5f, 74},
                               {13.5f, 0.5f, 72}, {14, 2, 71}};
const MelodyNote kPhraseB[] = {{0, 1, 81}, {1, 1, 79}, {2, 1.5f, 76}, {3.5f, 0.5f, 74}, {4, 2, 72}, {6, 1, 74},
                               {7, 1, 76}, {8, 1.5f, 79}, {9.5f, 0.5f, 76}, {10, 2, 74}, {12, 1.5f, 72},
                               {13.5f, 0.5f, 74}, {14, 2, 69}};

void AddSection(const SoundtrackSection& section, double endSeconds, std::vector<Note>& notes) {
    const int length = section.endBeat - section.startBeat;
    // A beat adds far fewer than 977 notes, so counting up from here does not reach the first seed
    // of the next section and notes do not share seeds.
    uint32_t seed = static_cast<uint32_t>(section.startBeat) * 977u;
    auto add = [&](double beat, double beats, Instrument instrument, float pitch, float velocity, float pan, bool ducked,
                   bool swell = false) {
        double localProgress = (beat - section.startBeat) / std::max(1, length);
        float brightness = static_cast<float>(section.brightnessFrom + (section.brightnessTo - section.brightnessFrom) * localProgress);
        double start = BeatTime(beat);
        // Notes that would start at or after the end of the track are dropped; one that starts
        // earlier and rings past the end is cut by the render window.
        if (start >= endSeconds) return;
        notes.push_back({start, BeatTime(beats), instrument, pitch, velocity, pan, brightness, ducked, swell, ++seed});
    };
    const uint32_t p = section.parts;
    const bool duck = (p & kPartKick) != 0;
    const auto& progression = kProgressions[section.progression % kProgressions.size()];
    const int buildBeats = std::min(8, length);
    for (int local = 0; local < length; ++local) {
        const int beat = section.startBeat + local;
        const int bar = local / 4, inBar = local % 4;
        const Chord& chord = progression[bar % 4];
        const bool inBuild = local >= length - buildBeats;
        if (p & kPartKick) add(beat, 0.5, Instrument::Kick, 0, 1.0f, 0.0f, false);
        if ((p & kPartSnare) && (inBar == 1 || inBar == 3)) add(beat, 0.3, Instrument::Snare, 0, 0.75f, 0.05f, false);
        for (int step = 0; step < 4; ++step) {
            const double at = beat + step * 0.25;
            if (p & kPartHats) {
                float velocity = step == 2 ? 0.55f : (step == 0 ? 0.25f : 0.18f);
                add(at, 0.1, Instrument::ClosedHat, 0, velocity, step % 2 ? 0.3f : -0.2f, false);
            }
            if ((p & kPartOpenHats) && step == 2) add(at, 0.25, Instrument::OpenHat, 0, 0.3f, 0.25f, false);
            if (p & kPartBass) {
                // Rolling sixteenths around the kick; without a kick, offbeat eighths.
                bool play = duck ? step != 0 : step == 2;
                if (play) add(at, 0.22, Instrument::Bass, chord.root + (step == 3 ? 12.0f : 0.0f), 0.8f, 0.0f, duck);
            }
            if (p & kPartArp) {
                // The pattern lasts two beats, and its eight steps cycle through the three chord
                // notes while the octave table moves separately. For A minor, index 7 takes note
                // 1, which is 60, and adds 12 + 12 to give 84.
                const int index = (local * 4 + step) % 8;
                const float octave[8] = {0, 0, 0, 12, 12, 12, 24, 12};
                float pitch = chord.notes[index % 3] + octave[index] + 12.0f;
                add(at, 0.2, Instrument::Arp, pitch, 0.55f + (step == 0 ? 0.15f : 0.0f), index % 2 ? 0.45f : -0.45f, duck);
            }
        }
        if ((p & kPartPad) && (inBar == 0 || local == 0)) {
            // A chord lasts a bar unless the section ends first: in a section of 43 beats the last
            // one, at beat 40, is held for 3 beats.
            const int beatsLeft = std::min(4 - inBar, length - local);
            for (int v = 0; v < 3; ++v)
                add(beat, beatsLeft, Instrument::Pad, chord.notes[v], 0.32f, -0.5f + 0.5f * v, duck, (p & kPartSwell) != 0);
            add(beat, beatsLeft, Instrument::Pad, chord.root + 24.0f, 0.22f, 0.0f, duck, (p & kPartSwell) != 0);
        }
        if ((p & kPartRoll) && inBuild) {
            const int fromEnd = length - local;
            // The roll quickens in three stages. With a build of 8 beats, the first four have 2
            // hits each, the next two have 4 and the last two have 8, while the velocity climbs
            // from 0.25 towards 0.85.
            const int hits = fromEnd <= 2 ? 8 : (fromEnd <= buildBeats / 2 ? 4 : 2);
            for (int h = 0; h < hits; ++h) {
                float progress = static_cast<float>(local - (length - buildBeats) + static_cast<float>(h) / hits) / buildBeats;
                add(beat + static_cast<double>(h) / hits, 0.2, Instrument::Snare, 0, 0.25f + 0.6f * progress, 0.0f, false);
            }
        }
    }
    if (p & kPartLead) {
        for (int phrase = 0; phrase * 16 < length; ++phrase) {
            const bool answer = phrase % 2 == 1;
            const MelodyNote* begin = answer ? std::begin(kPhraseB) : std::begin(kPhraseA);
            const MelodyNote* end = answer ? std::end(kPhraseB) : std::end(kPhraseA);
            for (const MelodyNote* m = begin; m != end; ++m) {
                double beat = section.startBeat + phrase * 16 + m->beat;
                if (beat + m->length > section.endBeat) break;
                add(beat, m->length * 0.9, Instrument::Lead, m->pitch, 0.5f, 0.1f, false);
            }
        }
    }
    // Sections adjoin, so the riser ends on the beat where the next section's impact, if it has
    // one, strikes.
    if (p & kPartRiser) add(section.endBeat - buildBeats, buildBeats, Instrument::Riser, 0, 0.7f, 0.0f, false);
    if (p & kPartImpact) add(section.startBeat, 3.0, Instrument::Impact, 0, 0.9f, 0.0f, false);
}

// A small Schroeder reverb over the send bus (four combs and two all-passes per side), added to out.
void ApplyReverb(const std::vector<float>& send, std::vector<float>& out) {
    // Delay lengths in frames. They differ so that the echoes spread out instead of ringing at one
    // pitch, and those of the right side are 23 frames longer, which makes the two sides differ.
    const int combLengths[4] = {1116, 1188, 1277, 1356};
    const int allpassLengths[2] = {556, 441};
    const size_t frames = send.size() / 2;
    for (int channel = 0; channel < 2; ++channel) {
        const int spread = channel * 23;
        std::vector<std::vector<float>> combs(4), allpasses(2);
        for (int c = 0; c < 4; ++c) combs[c].assign(combLengths[c] + spread, 0.0f);
        for (int a = 0; a < 2; ++a) allpasses[a].assign(allpassLengths[a] + spread, 0.0f);
        size_t combPos[4] = {0, 0, 0, 0}, allpassPos[2] = {0, 0};
        float damp[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < frames; ++i) {
            float input = send[2 * i + channel] * 0.2f;
            float sum = 0.0f;
            for (int c = 0; c < 4; ++c) {
                float y = combs[c][combPos[c]];
                damp[c] = y * 0.7f + damp[c] * 0.3f;
                // The smoothed value takes some treble off on each round, and the factor 0.84 sets
                // how long the tail lasts. It must stay below 1, or the comb would grow instead of
                // dying away.
                combs[c][combPos[c]] = input + damp[c] * 0.84f;
                if (++combPos[c] == combs[c].size()) combPos[c] = 0;
                sum += y;
            }
            for (int a = 0; a < 2; ++a) {
                float buffered = allpasses[a][allpassPos[a]];
                // The slot is written from the incoming sum before the next line replaces it;
                // swapping the two lines would feed the output back instead.
                allpasses[a][allpassPos[a]] = sum + buffered * 0.5f;
                sum = buffered - sum;
                if (++allpassPos[a] == allpasses[a].size()) allpassPos[a] = 0;
            }
            out[2 * i + channel] += sum * 0.5f;
        }
    }
}

// A ping-pong delay of a dotted eighth with darkening repeats; its output also feeds the reverb send.
void ApplyDelay(const std::vector<float>& send, std::vector<float>& out, std::vector<float>& reverbSend) {
    // Three quarters of a beat, about 0.346 s. The buffers have exactly this length, so the slot
    // at pos holds the input from that long ago and must be read before it is overwritten.
    const size_t length = static_cast<size_t>(std::lround(0.75 * kBeatSeconds * kSampleRate));
    std::vector<float> left(length, 0.0f), right(length, 0.0f);
    float toneLeft = 0.0f, toneRight = 0.0f;
    size_t pos = 0;
    for (size_t i = 0; i < send.size() / 2; ++i) {
        float delayedLeft = left[pos], delayedRight = right[pos];
        toneLeft += 0.35f * (delayedLeft - toneLeft);
        toneRight += 0.35f * (delayedRight - toneRight);
        // Each side is fed by the other side's filtered echo, so repeats alternate between left
        // and right. The factor 0.45 makes them die away, and another pass through the filter
        // makes the next repeat duller.
        left[pos] = send[2 * i] + toneRight * 0.45f;
        right[pos] = send[2 * i + 1] + toneLeft * 0.45f;
        if (++pos == length) pos = 0;
        out[2 * i] += delayedLeft * 0.6f;
        out[2 * i + 1] += delayedRight * 0.6f;
        reverbSend[2 * i] += delayedLeft * 0.3f;
        reverbSend[2 * i + 1] += delayedRight * 0.3f;
    }
}

}  // namespace

std::vector<SoundtrackSection> SoundtrackSections(double seconds) {
    const uint32_t drums = kPartKick | kPartSnare | kPartHats | kPartOpenHats;
    const uint32_t full = drums | kPartBass | kPartPad | kPartArp;
    struct Plan {
        const char* name;
        uint32_t parts;
        float from, to;
        int progression;
    };
    // One plan per shot, in shot order, and the outro after the show ends.
    const Plan plans[] = {
        {"intro", kPartPad | kPartArp | kPartRiser, 0.1f, 0.65f, 0},
        {"orbit", kPartKick | kPartHats | kPartBass | kPartPad | kPartImpact, 0.55f, 0.7f, 0},
        {"first cuts", full | kPartImpact, 0.7f, 0.8f, 0},
        {"top view break", kPartPad | kPartArp | kPartRoll | kPartRiser, 0.5f, 0.95f, 1},
        {"drop", full | kPartLead | kPartImpact, 0.85f, 0.9f, 0},
        {"second top view", kPartPad | kPartBass | kPartRoll | kPartRiser, 0.4f, 0.9f, 1},
        {"main cuts", full | kPartLead | kPartImpact, 0.8f, 0.9f, 0},
        {"pull back", kPartPad | kPartArp | kPartHats | kPartLead, 0.45f, 0.6f, 2},
        {"build", kPartPad | kPartArp | kPartRoll | kPartRiser, 0.5f, 1.0f, 1},
        {"wide orbit drop", full | kPartImpact, 0.85f, 0.9f, 2},
        {"climax", full | kPartLead | kPartImpact, 0.9f, 1.0f, 0},
        {"final orbit", kPartPad | kPartArp | kPartHats | kPartBass | kPartSwell | kPartImpact, 0.7f, 0.3f, 1},
        {"outro", kPartPad, 0.3f, 0.05f, 0},
    };
    // The last shot time is the show's end, so its plan is the outro. Adding a shot means adding a
    // plan at the same position.
    static_assert(std::size(plans) == kShotTimes.size(), "one section per shot, then the outro");
    std::vector<SoundtrackSection> sections;
    const int lastBeat = static_cast<int>(std::ceil(seconds / kBeatSeconds));
    for (size_t i = 0; i < kShotTimes.size(); ++i) {
        // Cuts move to the nearest beat: 20 s is beat 43.3 and becomes 43, 34 s is beat 73.7 and
        // becomes 74. A section's end is computed as the next one's start, so no gap opens between
        // them.
        int start = NearestBeat(kShotTimes[i]);
        int end = i + 1 < kShotTimes.size() ? NearestBeat(kShotTimes[i + 1]) : std::max(start, lastBeat);
        start = std::min(start, lastBeat);
        end = std::min(end, lastBeat);
        // In a track shorter than the show, later sections shrink to nothing here. For 10 s the
        // last beat is 22, so the intro runs from 0 to 22 and the rest are skipped.
        if (end <= start) continue;
        sections.push_back({plans[i].name, start, end, plans[i].parts, plans[i].from, plans[i].to, plans[i].progression});
    }
    return sections;
}

std::vector<float> SynthesiseSoundtrack(double seconds, int threads) {
    const int64_t frames = std::max<int64_t>(0, std::llround(seconds * kSampleRate));
    std::vector<Note> notes;
    for (const SoundtrackSection& section : SoundtrackSections(seconds)) AddSection(section, seconds, notes);
    // The order lets a chunk stop at the first note that begins after its window.
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });

    std::vector<float> dry(2 * frames, 0.0f), delay(2 * frames, 0.0f), reverb(2 * frames, 0.0f);
    const int64_t chunk = 4 * kSampleRate;
    const int chunks = static_cast<int>((frames + chunk - 1) / chunk);
    // A chunk writes only its own stretch of the three buses, so the threads need no lock. A note
    // that spans two chunks is rendered in both, and each keeps its own part.
    oxu::ParallelFor(chunks, threads, [&](int c) {
        Buses buses{dry.data() + 2 * c * chunk, delay.data() + 2 * c * chunk, reverb.data() + 2 * c * chunk, c * chunk,
                    std::min(chunk, frames - c * chunk)};
        for (const Note& note : notes) {
            if (note.start * kSampleRate >= static_cast<double>(buses.first + buses.count)) break;
            RenderNote(note, buses);
        }
    });
    ApplyDelay(delay, dry, reverb);
    ApplyReverb(reverb, dry);

    // After the show the music fades out towards the end of the track; then the whole mix is scaled to
    // its peak level.
    const int64_t fadeStart = std::llround(std::min(seconds, kShowSeconds) * kSampleRate);
    // In a track no longer than the show, fadeStart equals frames, so the loop does not run and
    // nothing is divided by zero. Because the factor is squared, the gain is down to a quarter
    // halfway through the fade.
    for (int64_t i = fadeStart; i < frames; ++i) {
        float rest = 1.0f - static_cast<float>(i - fadeStart) / static_cast<float>(frames - fadeStart);
        dry[2 * i] *= rest * rest;
        dry[2 * i + 1] *= rest * rest;
    }
    float peak = 0.0f;
    for (float v : dry) peak = std::max(peak, std::fabs(v));
    // Silence is left as it is, since there is no peak to divide by. Scaling comes last because
    // the effects and the fade change the peak.
    if (peak > 0.0f) {
        const float gain = kPeakLevel / peak;
        for (float& v : dry) v *= gain;
    }
    return dry;
}

}  // namespace content
