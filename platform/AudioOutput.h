// The sound output behind oxu::Audio: one backend per kind of device behind one small interface.
//
// A backend, once opened, asks for interleaved 16-bit stereo frames at its frequency by calling the
// fill function, from a thread of its own (SDL) or from whoever drives it (the test backend). The
// fill function is called from one thread at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oxu {

class AudioOutput {
public:
    // Writes `frames` interleaved stereo frames (2 * frames samples) into `samples`.
    using FillFunction = std::function<void(int16_t* samples, int frames)>;

    virtual ~AudioOutput() = default;

    // Names of the output devices, in the device's own order.
    virtual std::vector<std::string> DeviceNames() = 0;
    // Opens the default device at `frequency` Hz, 16-bit stereo, and starts pulling through `fill`.
    // On failure returns false and says why in *error.
    virtual bool Open(int frequency, FillFunction fill, std::string* error) = 0;
    // Stops pulling; after it returns the fill function is no longer called.
    virtual void Close() = 0;
};

// The real backend: SDL2 audio (the driver SDL picks, or SDL_AUDIODRIVER).
std::unique_ptr<AudioOutput> MakeSdlAudioOutput();

}  // namespace oxu
