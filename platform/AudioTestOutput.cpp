/*
 * Keeps the fill function given to Open and runs it only when Pull asks, on the caller's thread;
 * Close drops it, after which Pull returns nothing.
 */
#include "platform/AudioTestOutput.h"

namespace oxu {

AudioTestOutput::AudioTestOutput(std::vector<std::string> devices, bool opens)
    : devices_(std::move(devices)), opens_(opens) {}

std::vector<std::string> AudioTestOutput::DeviceNames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

bool AudioTestOutput::Open(int frequency, FillFunction fill, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!opens_) {
        if (error) *error = "no sound device";
        return false;
    }
    frequency_ = frequency;
    fill_ = std::move(fill);
    return true;
}

void AudioTestOutput::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    fill_ = nullptr;
    frequency_ = 0;
}

std::vector<int16_t> AudioTestOutput::Pull(int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fill_ || frames <= 0) return {};
    // Two samples per stereo frame: 3 frames give 6.
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    // The mutex stays held during the fill, so Close cannot return while one runs; a fill that
    // called back into this object would deadlock.
    fill_(samples.data(), frames);
    return samples;
}

bool AudioTestOutput::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(fill_);
}

int AudioTestOutput::Frequency() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frequency_;
}

}  // namespace oxu
