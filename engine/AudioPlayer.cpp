/*
 * Plays a soundtrack through the sound library, with the MP3 decoded on a worker thread so that
 * start-up can go on meanwhile. InitInBackground opens the device and starts the decoder, which
 * leaves its result in member fields; FinishLoading joins it under loadMutex_ and hands the
 * samples to the library on the calling thread. The playback calls go through HandleAt or
 * FinishLoading first, so the earliest of them waits for the decoder and completes the load. After
 * a failed open or load the handle stays 0, and later calls pass that 0 on to the library.
 */
#include "engine/AudioPlayer.h"

#include <cmath>
#include <cstdio>
#include <string>

AudioPlayer::AudioPlayer() : audio_(&oxu::Audio::Default()) {}

AudioPlayer::AudioPlayer(oxu::Audio& audio) : audio_(&audio) {}

// Completes a pending load before it reads the table, since Handles[0] is still 0 until then.
oxu::AudioHandle AudioPlayer::HandleAt(int i) {
    FinishLoading();
    return i >= 0 && i < 10 ? Handles[i] : 0;
}

bool AudioPlayer::OpenDevice() {
    const auto names = audio_->DeviceNames();
    for (size_t i = 0; i < names.size() && i < 100; ++i) std::printf("%s\n", names[i].c_str());

    std::string error;
    if (!audio_->Init(44100, &error)) {
        std::printf("Audio: no sound device (%s); the show runs silent.\n", error.c_str());
        std::fflush(stdout);
        return false;
    }
    audio_->Set3DFactors(0.5f, 0.5f, 0.0f);
    return true;
}

// The reason starts as the decoder's message and LoadPcm can replace it, so the single check for
// handle 0 reports a failed decode and a failed load alike.
void AudioPlayer::LoadDecoded(std::vector<int16_t> samples, int frequency, bool decoded, const std::string& error) {
    std::string reason = error;
    if (decoded) Handles[0] = audio_->LoadPcm(std::move(samples), frequency, &reason);
    if (Handles[0] == 0) {
        std::printf("Audio: cannot load music %s; the show runs silent.\n", reason.c_str());
        std::fflush(stdout);
        return;
    }
    // Sync later writes this stored rate back to the channel.
    audio_->GetAttribute(Handles[0], oxu::AudioAttribute::Frequency, &Frequencies[0]);
    // 44 s * 44,100 samples * 2 channels * 2 bytes = 7,761,600 bytes.
    audio_->SetPosition(Handles[0], kStartPosition);
}

void AudioPlayer::Init(std::string_view musicPath) {
    InitInBackground(musicPath);
    FinishLoading();
}

void AudioPlayer::InitInBackground(std::string_view musicPath) {
    // An earlier decoder must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    FinishLoading();
    if (!OpenDevice()) return;
    std::lock_guard<std::mutex> lock(loadMutex_);
    // The path is copied into the lambda because the caller's view may be gone before the thread
    // reads it.
    decoder_ = std::thread([this, path = std::string(musicPath)] {
        decoded_ = oxu::DecodeMp3File(path, &decodedSamples_, &decodedFrequency_, &decodeError_);
    });
}

// The lock makes a second caller wait until the load is complete. After the join the thread is no
// longer joinable, so later calls return at once and the music is loaded once per decoder. The
// decoded fields may be read only after the join.
void AudioPlayer::FinishLoading() {
    std::lock_guard<std::mutex> lock(loadMutex_);
    if (!decoder_.joinable()) return;
    decoder_.join();
    LoadDecoded(std::move(decodedSamples_), decodedFrequency_, decoded_, decodeError_);
    decodedSamples_ = {};
}

// Destroying a joinable std::thread would end the program, and the decoder writes into this
// object's fields, so it has to finish first.
AudioPlayer::~AudioPlayer() { FinishLoading(); }

void AudioPlayer::Play(int i) { audio_->Play(HandleAt(i), false); }

void AudioPlayer::Pause(int i) { audio_->Pause(HandleAt(i)); }

void AudioPlayer::PauseAll() {
    FinishLoading();
    for (int i = 0; i < 7; ++i) audio_->Pause(Handles[i]);
}

void AudioPlayer::SetVolume(int i, float volume) {
    audio_->SetAttribute(HandleAt(i), oxu::AudioAttribute::Volume, volume);
}

void AudioPlayer::FadeIn(int i) {
    const oxu::AudioHandle handle = HandleAt(i);
    // Volume goes to 0 before playback starts, so nothing is heard at the old volume before the
    // slide begins.
    audio_->SetAttribute(handle, oxu::AudioAttribute::Volume, 0.0f);
    audio_->Play(handle, true);
    audio_->SlideAttribute(handle, oxu::AudioAttribute::Volume, 1.0f, 1000);
}

void AudioPlayer::FadeOut(int i) {
    const oxu::AudioHandle handle = HandleAt(i);
    audio_->SetAttribute(handle, oxu::AudioAttribute::Volume, 0.0f);
    audio_->Play(handle, true);
    audio_->SlideAttribute(handle, oxu::AudioAttribute::Volume, 0.0f, 1000);
}

void AudioPlayer::SetPosition(int i, uint64_t bytes) { audio_->SetPosition(HandleAt(i), bytes); }

float AudioPlayer::GetTime(int i, int channels) {
    const oxu::AudioHandle handle = HandleAt(i);
    float frequency = 0;
    uint64_t bytes = 0;
    if (!audio_->GetAttribute(handle, oxu::AudioAttribute::Frequency, &frequency) ||
        !audio_->GetPosition(handle, &bytes) || frequency <= 0 || channels <= 0)
        return 0.0f;
    // Two bytes per sample: 7,761,600 bytes of stereo at 44,100 Hz give 7,761,600 / (2 * 44,100 *
    // 2) = 44 s.
    return static_cast<float>(bytes) / (static_cast<float>(channels) * frequency * 2.0f);
}

void AudioPlayer::Sync(int i, float t, int channels) {
    const oxu::AudioHandle handle = HandleAt(i);
    float frequency = 0;
    if (!audio_->GetAttribute(handle, oxu::AudioAttribute::Frequency, &frequency)) return;
    audio_->SetAttribute(handle, oxu::AudioAttribute::Frequency, Frequencies[i]);
    const float bytesPerSecond = static_cast<float>(channels) * frequency * 2.0f;
    uint64_t bytes = 0;
    if (bytesPerSecond <= 0 || !audio_->GetPosition(handle, &bytes)) return;
    const float position = static_cast<float>(bytes) / bytesPerSecond;
    const float difference = t - position;
    // Small drift is left alone, since each jump in position can be heard. With stereo at 44,100
    // Hz and t = 50, a channel at 49.9 s stays, while one at 49.7 s moves to byte 176,400 * 50 =
    // 8,820,000. A negative t goes to the start, because a negative float cannot be converted to
    // an unsigned value.
    if (std::fabs(static_cast<double>(difference)) > 0.2) {
        const float target = bytesPerSecond * t;
        audio_->SetPosition(handle, target > 0 ? static_cast<uint64_t>(target) : 0);
    }
}

void AudioPlayer::Set3DPosition(int i, const TVec3& listenerPosition, const TVec3& listenerFront,
                                const TVec3& listenerTop, const TVec3& sourcePosition) {
    const oxu::AudioHandle handle = HandleAt(i);
    if (audio_->IsActive(handle) != oxu::AudioState::Playing) return;
    const oxu::AudioVector zero;
    audio_->Set3DPosition({listenerPosition.x, listenerPosition.y, listenerPosition.z}, zero,
                          {listenerFront.x, listenerFront.y, listenerFront.z},
                          {listenerTop.x, -listenerTop.y, listenerTop.z});
    // The source faces along the listener's position vector; a listener at the origin gives none.
    const float length = std::sqrt(listenerPosition.x * listenerPosition.x +
                                   listenerPosition.y * listenerPosition.y +
                                   listenerPosition.z * listenerPosition.z);
    oxu::AudioVector orientation;
    if (length > 0)
        orientation = {listenerPosition.x / length, listenerPosition.y / length,
                       listenerPosition.z / length};
    audio_->SetChannel3DPosition(handle, {sourcePosition.x, sourcePosition.y, sourcePosition.z},
                                 orientation, zero);
    audio_->Apply3D();
}
