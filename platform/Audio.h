// Our small sound library: MP3 files decoded whole into 16-bit stereo PCM (libmpg123), kept in a
// handle table and mixed into one output device (SDL2 audio, or the test backend).
//
// A handle names one loaded sound with one playback channel (a sample that allows one playback at a
// time). Positions are byte offsets into the sound's 16-bit stereo PCM at its own sample rate (4 bytes
// per frame). Attributes: the playback frequency (Hz; the sound's own rate plays at normal speed) and
// the volume (0 silent, 1 full). A slide moves an attribute linearly to a target over a time measured
// by the frames the device has pulled. The 3-D calls only remember their values: the output is
// stereo and nothing is placed in space.
//
// Thread safety: every operation may be called from any thread; one mutex guards the table, and the
// device's fill callback takes it for the short time it mixes one buffer. Operations on handle 0, on
// a handle that was never returned or on a closed library fail and change nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AudioOutput.h"

namespace oxu {

using AudioHandle = uint32_t;

enum class AudioAttribute { Frequency, Volume };

// The playback state of a channel, numbered as the callers expect (1 = playing).
enum class AudioState : int { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

struct AudioVector {
    float x = 0, y = 0, z = 0;
};

// The 3-D values last handed to the library (listener) and to one channel.
struct Audio3DListener {
    float distanceFactor = 1, rolloffFactor = 1, dopplerFactor = 1;
    AudioVector position, velocity, front, top;
    int applyCount = 0;  // Apply3D calls
};
struct Audio3DSource {
    AudioVector position, orientation, velocity;
};

// Decodes an MP3 file whole into interleaved 16-bit stereo (mono is doubled). Returns false and a
// one-line reason in *error when the file cannot be opened or holds no decodable audio.
bool DecodeMp3File(std::string_view path, std::vector<int16_t>* samples, int* frequency,
                   std::string* error);

class Audio {
public:
    explicit Audio(std::unique_ptr<AudioOutput> output);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The program's library over the SDL backend.
    static Audio& Default();

    std::vector<std::string> DeviceNames();
    // Opens the output device at `frequency` Hz. False (reason in *error) when there is no device.
    bool Init(int frequency, std::string* error);
    bool IsInitialised() const;
    // Stops the device; every handle becomes invalid.
    void Free();

    // Loads and decodes a whole MP3 file (path through oxu::ResolvePath). Returns 0 and a reason in
    // *error when the library is not initialised or the file cannot be decoded.
    AudioHandle LoadSample(std::string_view path, std::string* error);
    // Loads PCM already in memory (interleaved 16-bit stereo at `frequency` Hz).
    AudioHandle LoadPcm(std::vector<int16_t> samples, int frequency, std::string* error);

    // Starts or resumes the channel; restart plays it from its start. A channel that is playing
    // goes on untouched when restart is false; one that reached its end stays there.
    bool Play(AudioHandle handle, bool restart);
    bool Pause(AudioHandle handle);
    AudioState IsActive(AudioHandle handle) const;

    // Byte positions; a position past the end fails. Set rounds down to a whole frame.
    bool GetPosition(AudioHandle handle, uint64_t* bytes) const;
    bool SetPosition(AudioHandle handle, uint64_t bytes);
    bool GetLength(AudioHandle handle, uint64_t* bytes) const;

    bool GetAttribute(AudioHandle handle, AudioAttribute attribute, float* value) const;
    // Frequency must be positive; volume is clamped to [0, 1]. Ends a slide of that attribute.
    bool SetAttribute(AudioHandle handle, AudioAttribute attribute, float value);
    bool SlideAttribute(AudioHandle handle, AudioAttribute attribute, float target,
                        uint32_t milliseconds);
    bool IsSliding(AudioHandle handle, AudioAttribute attribute) const;

    void Set3DFactors(float distance, float rolloff, float doppler);
    void Set3DPosition(const AudioVector& position, const AudioVector& velocity,
                       const AudioVector& front, const AudioVector& top);
    bool SetChannel3DPosition(AudioHandle handle, const AudioVector& position,
                              const AudioVector& orientation, const AudioVector& velocity);
    void Apply3D();
    Audio3DListener Listener() const;
    bool Channel3D(AudioHandle handle, Audio3DSource* source) const;

    // The mixer: fills `frames` stereo frames. Called by the output; public for the backends.
    void Mix(int16_t* samples, int frames);

private:
    struct Slide {
        bool active = false;
        float from = 0, to = 0;
        uint64_t total = 0, done = 0;  // device frames
    };
    struct Channel {
        AudioHandle handle = 0;
        std::vector<int16_t> pcm;  // interleaved stereo
        int frequency = 0;         // the sound's own rate
        float playFrequency = 0;   // frequency attribute
        float volume = 1;
        double position = 0;       // frames, fractional while resampling
        AudioState state = AudioState::Stopped;
        Slide slides[2];
        Audio3DSource source;
        size_t Frames() const { return pcm.size() / 2; }
    };

    Channel* Find(AudioHandle handle);
    const Channel* Find(AudioHandle handle) const;
    void AdvanceSlides(Channel& channel, int frames);

    std::unique_ptr<AudioOutput> output_;
    mutable std::mutex mutex_;
    bool initialised_ = false;
    int deviceFrequency_ = 0;
    uint32_t generation_ = 0;
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<int32_t> mixBuffer_;
    Audio3DListener listener_;
};

}  // namespace oxu
