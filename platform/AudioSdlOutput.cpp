#include <SDL2/SDL.h>
#include <dlfcn.h>

#include "platform/AudioOutput.h"

namespace oxu {
namespace {

// SDL's ALSA driver goes through libasound, which prints lines of its own ("ALSA lib ...") on
// standard error when it finds no card or no default device. While the devices are listed and
// opened, its error handler prints nothing: a device that cannot be opened is reported once, by
// the caller, from SDL's error text. The default handler is back when the object goes.
class QuietSoundLibraryErrors {
public:
    QuietSoundLibraryErrors() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library_) return;
        setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(&Silent);
    }
    ~QuietSoundLibraryErrors() {
        if (setHandler_) setHandler_(nullptr);
        if (library_) dlclose(library_);
    }
    QuietSoundLibraryErrors(const QuietSoundLibraryErrors&) = delete;
    QuietSoundLibraryErrors& operator=(const QuietSoundLibraryErrors&) = delete;

private:
    // libasound's snd_lib_error_handler_t.
    using Handler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
    using SetHandler = int (*)(Handler);
    static void Silent(const char*, int, const char*, int, const char*, ...) {}

    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

// SDL audio device opened for 16-bit stereo; SDL converts to what the hardware takes.
class AudioSdlOutput final : public AudioOutput {
public:
    ~AudioSdlOutput() override { Close(); }

    std::vector<std::string> DeviceNames() override {
        std::vector<std::string> names;
        QuietSoundLibraryErrors quiet;
        if (!EnsureSubsystem(nullptr)) return names;
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            names.emplace_back(name ? name : "");
        }
        return names;
    }

    bool Open(int frequency, FillFunction fill, std::string* error) override {
        Close();
        QuietSoundLibraryErrors quiet;
        if (!EnsureSubsystem(error)) return false;
        fill_ = std::move(fill);
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &AudioSdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            if (error) *error = SDL_GetError();
            fill_ = nullptr;
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        fill_ = nullptr;
        if (subsystemStarted_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystemStarted_ = false;
        }
    }

private:
    bool EnsureSubsystem(std::string* error) {
        if (subsystemStarted_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        subsystemStarted_ = true;
        return true;
    }

    static void Callback(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<AudioSdlOutput*>(userdata);
        self->fill_(reinterpret_cast<int16_t*>(stream), length / 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystemStarted_ = false;
    FillFunction fill_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() { return std::make_unique<AudioSdlOutput>(); }

}  // namespace oxu
