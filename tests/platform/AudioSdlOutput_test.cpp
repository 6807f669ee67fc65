// The SDL audio output on a machine without a usable sound device: SDL's ALSA driver under a sound
// library configuration whose default device leads nowhere. Listing and opening the device leave
// standard error empty (the failure comes back as one error text), while the sound library keeps
// printing its own error lines outside those calls.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/AudioOutput.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::StdoutCapture;

// The default device is a converter in front of a device that does not exist, whatever cards the
// machine has.
const char* kNoDeviceConfig = R"(pcm.!default {
  type plug
  slave.pcm "nosuchdevice"
}
)";

bool SdlHasAlsaDriver() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (std::string(SDL_GetAudioDriver(i)) == "alsa") return true;
  }
  return false;
}

class AudioSdlOutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static oxu::test::TempDir folder;
    setenv("ALSA_CONFIG_PATH", folder.Write("asound.conf", kNoDeviceConfig).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
  }

  void SetUp() override {
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library_ || !SdlHasAlsaDriver()) GTEST_SKIP() << "no ALSA sound library or SDL driver here";
    pcmOpen_ = reinterpret_cast<PcmOpen>(dlsym(library_, "snd_pcm_open"));
    pcmClose_ = reinterpret_cast<PcmClose>(dlsym(library_, "snd_pcm_close"));
    ASSERT_NE(pcmOpen_, nullptr);
    ASSERT_NE(pcmClose_, nullptr);
  }
  void TearDown() override {
    if (library_) dlclose(library_);
  }

  // What the sound library itself prints when its default device is opened directly.
  std::string OpenDefaultDirectly() {
    StdoutCapture errors(false, StdoutCapture::Stream::Error);
    void* pcm = nullptr;
    if (pcmOpen_(&pcm, "default", 0, 0) == 0) pcmClose_(pcm);
    return errors.Stop();
  }

  using PcmOpen = int (*)(void**, const char*, int, int);
  using PcmClose = int (*)(void*);
  void* library_ = nullptr;
  PcmOpen pcmOpen_ = nullptr;
  PcmClose pcmClose_ = nullptr;
};

TEST_F(AudioSdlOutputTest, ListingAndOpeningWithoutADevicePrintNothingAndTheErrorSaysWhy) {
  // The configuration does make the sound library complain.
  ASSERT_NE(OpenDefaultDirectly().find("ALSA lib"), std::string::npos);

  auto output = oxu::MakeSdlAudioOutput();
  StdoutCapture errors(false, StdoutCapture::Stream::Error);
  output->DeviceNames();
  std::string reason;
  const bool opened = output->Open(44100, [](int16_t*, int) {}, &reason);
  output->Close();
  EXPECT_EQ(errors.Stop(), "");
  EXPECT_FALSE(opened);
  EXPECT_NE(reason, "");
}

TEST_F(AudioSdlOutputTest, TheSoundLibraryPrintsItsErrorsAgainAfterTheOpening) {
  auto output = oxu::MakeSdlAudioOutput();
  std::string reason;
  output->Open(44100, [](int16_t*, int) {}, &reason);
  EXPECT_NE(OpenDefaultDirectly().find("ALSA lib"), std::string::npos);
  output->Close();
}

}  // namespace
