// The test backend of oxu::Audio: a device that plays nothing on its own. The test pulls frames with
// Pull, on whatever thread it likes, and sees exactly what the mixer produced; time on this device
// advances only by the frames pulled.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace oxu {

class AudioTestOutput final : public AudioOutput {
public:
    // `devices` are the names DeviceNames reports; `opens` false makes Open fail as a machine
    // without a sound device does.
    explicit AudioTestOutput(std::vector<std::string> devices = {"Test device"}, bool opens = true);

    std::vector<std::string> DeviceNames() override;
    bool Open(int frequency, FillFunction fill, std::string* error) override;
    void Close() override;

    // Runs the fill function for `frames` frames and returns the 2 * frames samples; empty when the
    // device is not open.
    std::vector<int16_t> Pull(int frames);
    bool IsOpen() const;
    int Frequency() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> devices_;
    bool opens_;
    int frequency_ = 0;
    FillFunction fill_;
};

}  // namespace oxu
