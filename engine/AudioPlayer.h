// The music player: the production's soundtrack over our sound library (platform/Audio.h). Channel
// indexes 0 to 9 name entries of `Handles`; only entry 0, the soundtrack, is ever loaded. Positions
// are bytes of 16-bit audio at the sound's own rate.
//
// Threads: created and initialised on the main thread before the render thread starts (the decoding
// of a background load goes on on its own thread), then used by the render thread; the library
// underneath is safe against its device thread. Callers pass channel indexes 0 to 9; others are
// ignored.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "math/TVec3.h"
#include "platform/Audio.h"

class AudioPlayer {
public:
    static constexpr std::string_view kMusicPath = "..//other//Velmora.mp3";
    // 44.0 s of 44,100 Hz 16-bit stereo.
    static constexpr uint64_t kStartPosition = 7761600;

    // Over the program's sound library, or over `audio` (tests).
    AudioPlayer();
    explicit AudioPlayer(oxu::Audio& audio);

    oxu::AudioHandle Handles[10] = {};
    float Frequencies[10] = {};

    // Lists the output devices, opens the default one at 44,100 Hz, sets the 3-D factors, loads the
    // music into Handles[0], stores its rate and puts it 44 s in. Without a device or without the
    // file it prints one line saying so and every later call does nothing: the show runs silent.
    void Init(std::string_view musicPath = kMusicPath);
    // Init with the music decoded on a thread of its own (a few hundred milliseconds to seconds for
    // the soundtrack) while the program starts up: the device is opened here, and the first later
    // call waits for the decoding and completes the load (Handles[0], its rate, 44 s in) before it
    // does its own work. The messages are Init's.
    void InitInBackground(std::string_view musicPath = kMusicPath);
    // Waits for a background load and completes it; nothing when there is none.
    void FinishLoading();
    ~AudioPlayer();

    // Plays without restarting: a playing channel goes on, a paused one resumes from its position.
    void Play(int i);
    void Pause(int i);
    // Channels 0 to 6.
    void PauseAll();
    void SetVolume(int i, float volume);
    // Volume 0, play from the start, volume slides to 1 over 1000 ms.
    void FadeIn(int i);
    // Volume 0, play from the start, volume "slides" to 0 over 1000 ms: the channel plays on silent.
    void FadeOut(int i);
    // Byte position (set back to the start by the show's first frame).
    void SetPosition(int i, uint64_t bytes);
    // Playing position in seconds of 16-bit audio with `channels` channels; 0 when the channel has
    // no rate (not loaded).
    float GetTime(int i, int channels);
    // Restores the stored rate and moves the channel to t seconds when it is more than 0.2 s away.
    void Sync(int i, float t, int channels);
    // Places listener and source while the channel plays; a channel not playing is left alone.
    void Set3DPosition(int i, const TVec3& listenerPosition, const TVec3& listenerFront,
                       const TVec3& listenerTop, const TVec3& sourcePosition);

    oxu::Audio& Library() { return *audio_; }

private:
    // Opens the device; false (with its message printed) when there is none.
    bool OpenDevice();
    // Hands decoded music to the library as Handles[0] and puts it 44 s in.
    void LoadDecoded(std::vector<int16_t> samples, int frequency, bool decoded, const std::string& error);
    oxu::AudioHandle HandleAt(int i);
    oxu::Audio* audio_;

    // The background load: the decoding thread fills the four values below; FinishLoading joins it.
    std::mutex loadMutex_;
    std::thread decoder_;
    std::vector<int16_t> decodedSamples_;
    int decodedFrequency_ = 0;
    bool decoded_ = false;
    std::string decodeError_;
};
