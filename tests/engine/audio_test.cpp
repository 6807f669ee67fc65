// The sound library (platform/Audio.h): MP3 decoding, the handle table, playback state, byte
// positions, attributes and slides, against the test backend (time = frames pulled) and against
// SDL's dummy driver (a real device thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/Audio.h"
#include "platform/AudioTestOutput.h"
#include "tests/engine/Mp3Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::Audio;
using oxu::AudioAttribute;
using oxu::AudioHandle;
using oxu::AudioState;
using oxu::AudioTestOutput;

// A stereo ramp: frame f holds (f, -f), so a pulled sample tells which frame was played.
std::vector<int16_t> Ramp(int frames) {
    // Samples are interleaved, two per frame, so frame f starts at index f * 2. The casts hold the
    // ramp exactly up to frame 32767; the longest ramp loaded here has 4000 frames.
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        pcm[static_cast<size_t>(f) * 2] = static_cast<int16_t>(f);
        pcm[static_cast<size_t>(f) * 2 + 1] = static_cast<int16_t>(-f);
    }
    return pcm;
}

// A library over the test backend at 1000 Hz, so 1 ms is one pulled frame.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto output = std::make_unique<AudioTestOutput>();
        // Taken before the move: once audio holds the backend, this raw pointer is how a test
        // still pulls frames. It owns nothing and must not be used after audio is gone.
        device = output.get();
        audio = std::make_unique<Audio>(std::move(output));
        std::string error;
        ASSERT_TRUE(audio->Init(1000, &error)) << error;
    }
    // With the default frequency the sound runs at the device rate, so one pulled frame plays one
    // ramp frame. A failed load is reported with EXPECT because gtest's ASSERT macros need a
    // function returning void; the caller then goes on with handle 0.
    AudioHandle LoadRamp(int frames, int frequency = 1000) {
        std::string error;
        const AudioHandle handle = audio->LoadPcm(Ramp(frames), frequency, &error);
        EXPECT_NE(handle, 0u) << error;
        return handle;
    }
    // The position is in bytes and a frame is two 16-bit samples, so frame n reads as n * 4. If
    // the call fails the result is 0 and the test is marked as failed.
    uint64_t Position(AudioHandle handle) {
        uint64_t bytes = 0;
        EXPECT_TRUE(audio->GetPosition(handle, &bytes));
        return bytes;
    }
    AudioTestOutput* device = nullptr;
    std::unique_ptr<Audio> audio;
};

TEST(Mp3Decode, StereoAndMonoFilesDecodeToSixteenBitStereoAtTheirRate) {
    oxu::test::TempDir dir;
    struct Case {
        int frequency, channels;
    } cases[] = {{44100, 2}, {22050, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        // The channel count goes into the name, giving tone2.mp3 and tone1.mp3, so the second case
        // cannot pass by reading the first one's file.
        const std::string path = dir.File("tone" + std::to_string(c.channels) + ".mp3");
        ASSERT_TRUE(oxu::test::WriteMp3(path, oxu::test::SineTone(c.frequency, c.channels, 0.5),
                                        c.frequency, c.channels));
        std::vector<int16_t> samples;
        int frequency = 0;
        std::string error;
        ASSERT_TRUE(oxu::DecodeMp3File(path, &samples, &frequency, &error)) << error;
        EXPECT_EQ(frequency, c.frequency);
        // Dividing by 2 is right for the mono file too, since the decoder always hands back
        // stereo.
        const size_t frames = samples.size() / 2;
        // The encoder adds its delay and padding (under two MP3 frames of 1152) around the input.
        EXPECT_GE(frames, static_cast<size_t>(c.frequency / 2));
        // At 44100 Hz the count must lie between 22050 and 25506 frames, at 22050 Hz between 11025
        // and 14481. A mono file returned without doubling its samples would give about half of
        // that and miss the lower bound.
        EXPECT_LE(frames, static_cast<size_t>(c.frequency / 2 + 3 * 1152));
        int16_t peak = 0;
        bool channelsEqual = true;
        for (size_t f = 0; f < frames; ++f) {
            peak = std::max<int16_t>(peak, samples[f * 2]);
            // Checked for mono input alone; in the stereo case the flag keeps its initial true and
            // the expectation after the loop says nothing.
            if (c.channels == 1) channelsEqual = channelsEqual && samples[f * 2] == samples[f * 2 + 1];
        }
        // MP3 is lossy, so the test asks for a loud enough peak instead of comparing samples with
        // the input.
        EXPECT_GT(peak, 8000) << "the tone did not survive decoding";
        EXPECT_TRUE(channelsEqual) << "mono must play the same on both sides";
    }
}

TEST(Mp3Decode, BadFilesFailWithOneLineNamingTheFile) {
    oxu::test::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool create;
        const char* reason;
    } cases[] = {
        {"missing.mp3", "", false, "cannot be opened (No such file or directory)"},
        {"empty.mp3", "", true, ""},
        {"text.mp3", std::string(4000, 'a'), true, ""},
        {"zeros.mp3", std::string(4000, '\0'), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Write creates the file, while File just builds a path, which leaves the missing.mp3 case
        // with nothing on disk.
        const std::string path = c.create ? dir.Write(c.name, c.bytes) : dir.File(c.name);
        // Both outputs start with junk, so the checks below prove that a failed decode clears them
        // instead of leaving them untouched.
        std::vector<int16_t> samples{1, 2};
        int frequency = 7;
        std::string error;
        EXPECT_FALSE(oxu::DecodeMp3File(path, &samples, &frequency, &error));
        EXPECT_TRUE(samples.empty());
        EXPECT_EQ(frequency, 0);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST_F(AudioTest, PlayWithoutRestartGoesOnAndRestartStartsOver) {
    const AudioHandle handle = LoadRamp(1000);
    EXPECT_EQ(audio->IsActive(handle), AudioState::Stopped);
    ASSERT_TRUE(audio->Play(handle, false));
    EXPECT_EQ(audio->IsActive(handle), AudioState::Playing);
    auto first = device->Pull(100);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[99 * 2], 99);
    EXPECT_EQ(first[99 * 2 + 1], -99);
    // The render loop asks for play every frame: the music must not jump back.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(audio->Play(handle, false));
    // 100 pulled frames of 4 bytes make 400. The three extra calls must neither rewind the channel
    // nor move it on.
    EXPECT_EQ(Position(handle), 400u);
    EXPECT_EQ(device->Pull(1)[0], 100);
    ASSERT_TRUE(audio->Play(handle, true));
    // The channel stood at frame 101, so a 0 here can only come from the rewind.
    EXPECT_EQ(device->Pull(1)[0], 0);
}

TEST_F(AudioTest, PauseHoldsThePositionAndPlayResumesThere) {
    const AudioHandle handle = LoadRamp(1000);
    audio->Play(handle, false);
    device->Pull(50);
    ASSERT_TRUE(audio->Pause(handle));
    EXPECT_EQ(audio->IsActive(handle), AudioState::Paused);
    // A paused channel still lets the device run: the 20 frames come out silent and are not taken
    // from the sound, so the position stays at 50 * 4 = 200 bytes.
    for (int16_t sample : device->Pull(20)) EXPECT_EQ(sample, 0);
    EXPECT_EQ(Position(handle), 200u);
    EXPECT_FALSE(audio->Pause(handle)) << "pausing a paused channel is an error";
    audio->Play(handle, false);
    EXPECT_EQ(device->Pull(1)[0], 50);
}

TEST_F(AudioTest, TheEndStopsTheChannelAndPlayDoesNotLoopIt) {
    const AudioHandle handle = LoadRamp(10);
    uint64_t length = 0;
    ASSERT_TRUE(audio->GetLength(handle, &length));
    EXPECT_EQ(length, 40u);
    audio->Play(handle, false);
    // Pulls five frames more than the sound holds. Frames 0 to 9 come from the ramp and the other
    // five must be silence, neither a wrap to the start nor a read past the end.
    auto samples = device->Pull(15);
    EXPECT_EQ(samples[9 * 2], 9);
    for (size_t i = 10 * 2; i < samples.size(); ++i) EXPECT_EQ(samples[i], 0) << i;
    EXPECT_EQ(audio->IsActive(handle), AudioState::Stopped);
    EXPECT_EQ(Position(handle), 40u);
    // The position rests at the end, byte 40, after the sound runs out. Play without restart
    // therefore has nothing left to play and the channel stays stopped; it takes a restart to make
    // it play again.
    audio->Play(handle, false);
    EXPECT_EQ(audio->IsActive(handle), AudioState::Stopped);
    EXPECT_EQ(device->Pull(1)[0], 0);
    audio->Play(handle, true);
    EXPECT_EQ(audio->IsActive(handle), AudioState::Playing);
}

TEST_F(AudioTest, PositionsAreBytesOfWholeFramesInsideTheSound) {
    const AudioHandle handle = LoadRamp(100);
    // Byte 203 lies inside frame 50, which covers bytes 200 to 203, so it is rounded down to 200.
    EXPECT_TRUE(audio->SetPosition(handle, 203));
    EXPECT_EQ(Position(handle), 200u);
    // 100 frames are 400 bytes and the last valid start is 396. A refused position leaves the old
    // one in place, which the repeated check for 200 shows.
    EXPECT_FALSE(audio->SetPosition(handle, 400)) << "one past the last frame";
    EXPECT_FALSE(audio->SetPosition(handle, 7761600));
    EXPECT_EQ(Position(handle), 200u);
    audio->Play(handle, false);
    EXPECT_EQ(device->Pull(1)[0], 50);
}

TEST_F(AudioTest, FrequencyAttributeSetsTheSpeed) {
    const AudioHandle handle = LoadRamp(1000);
    float value = 0;
    ASSERT_TRUE(audio->GetAttribute(handle, AudioAttribute::Frequency, &value));
    // Until it is set, the attribute reads as the rate given at load time.
    EXPECT_EQ(value, 1000.0f);
    ASSERT_TRUE(audio->SetAttribute(handle, AudioAttribute::Frequency, 2000.0f));
    audio->Play(handle, false);
    auto samples = device->Pull(10);
    // At 2000 Hz on a 1000 Hz device each output frame steps two source frames: output 1 is frame
    // 2, output 9 is frame 18, and ten outputs use 20 frames, or 80 bytes.
    EXPECT_EQ(samples[1 * 2], 2);
    EXPECT_EQ(samples[9 * 2], 18);
    EXPECT_EQ(Position(handle), 80u);
    // Zero, negative and NaN speeds are refused, and the 2000 set earlier must survive all three
    // attempts.
    for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(audio->SetAttribute(handle, AudioAttribute::Frequency, bad));
    ASSERT_TRUE(audio->GetAttribute(handle, AudioAttribute::Frequency, &value));
    EXPECT_EQ(value, 2000.0f);
}

TEST_F(AudioTest, VolumeScalesAndSlidesOverDeviceTime) {
    const AudioHandle handle = LoadRamp(4000);
    // Starts at frame 1000, whose left sample is 1000, so that half volume gives a clearly
    // readable 500. Frame 0 would be silent at every volume.
    ASSERT_TRUE(audio->SetPosition(handle, 1000 * 4));
    ASSERT_TRUE(audio->SetAttribute(handle, AudioAttribute::Volume, 0.5f));
    audio->Play(handle, false);
    EXPECT_EQ(device->Pull(1)[0], 500);
    // A slide starts from the current value. Setting 0 first makes the halfway point of the slide
    // 0.5.
    ASSERT_TRUE(audio->SetAttribute(handle, AudioAttribute::Volume, 0.0f));
    ASSERT_TRUE(audio->SlideAttribute(handle, AudioAttribute::Volume, 1.0f, 1000));
    EXPECT_TRUE(audio->IsSliding(handle, AudioAttribute::Volume));
    device->Pull(500);
    float volume = 0;
    ASSERT_TRUE(audio->GetAttribute(handle, AudioAttribute::Volume, &volume));
    EXPECT_NEAR(volume, 0.5f, 1e-4);
    // 500 + 600 frames overshoot the 1000 ms slide. It must end exactly on its target, hence
    // EXPECT_EQ here and a tolerance at the midpoint.
    device->Pull(600);
    ASSERT_TRUE(audio->GetAttribute(handle, AudioAttribute::Volume, &volume));
    EXPECT_EQ(volume, 1.0f);
    EXPECT_FALSE(audio->IsSliding(handle, AudioAttribute::Volume));
    // Out-of-range volumes are clamped, not refused.
    ASSERT_TRUE(audio->SetAttribute(handle, AudioAttribute::Volume, 3.0f));
    ASSERT_TRUE(audio->GetAttribute(handle, AudioAttribute::Volume, &volume));
    EXPECT_EQ(volume, 1.0f);
}

TEST_F(AudioTest, SlidesRunWhilePausedAndSetAttributeEndsThem) {
    const AudioHandle handle = LoadRamp(100);
    // Play is never called in this test, so the slides advance purely by device time: 100 pulled
    // frames are the 100 ms this one lasts.
    ASSERT_TRUE(audio->SlideAttribute(handle, AudioAttribute::Frequency, 2000.0f, 100));
    device->Pull(100);
    float value = 0;
    audio->GetAttribute(handle, AudioAttribute::Frequency, &value);
    EXPECT_EQ(value, 2000.0f);
    ASSERT_TRUE(audio->SlideAttribute(handle, AudioAttribute::Volume, 0.0f, 1000));
    ASSERT_TRUE(audio->SetAttribute(handle, AudioAttribute::Volume, 0.75f));
    EXPECT_FALSE(audio->IsSliding(handle, AudioAttribute::Volume));
    // Had the slide to 0 survived SetAttribute, these 500 frames would have moved the volume away
    // from 0.75.
    device->Pull(500);
    audio->GetAttribute(handle, AudioAttribute::Volume, &value);
    EXPECT_EQ(value, 0.75f);
    ASSERT_TRUE(audio->SlideAttribute(handle, AudioAttribute::Volume, 0.25f, 0));
    audio->GetAttribute(handle, AudioAttribute::Volume, &value);
    EXPECT_EQ(value, 0.25f) << "a slide of 0 ms sets the value at once";
}

TEST_F(AudioTest, UnknownHandlesFailAndChangeNothing) {
    const AudioHandle handle = LoadRamp(100);
    // 0 is what a failed load returns, handle + 1 was never given out, and the last is the largest
    // 32-bit value.
    for (AudioHandle bad : {AudioHandle{0}, handle + 1, AudioHandle{0xFFFFFFFF}}) {
        SCOPED_TRACE(bad);
        // The marker values show that a failed getter leaves its output alone.
        uint64_t bytes = 5;
        float value = 5;
        EXPECT_FALSE(audio->Play(bad, false));
        EXPECT_FALSE(audio->Pause(bad));
        EXPECT_FALSE(audio->SetPosition(bad, 0));
        EXPECT_FALSE(audio->GetPosition(bad, &bytes));
        EXPECT_FALSE(audio->GetAttribute(bad, AudioAttribute::Volume, &value));
        EXPECT_FALSE(audio->SlideAttribute(bad, AudioAttribute::Volume, 1, 10));
        EXPECT_FALSE(audio->SetChannel3DPosition(bad, {}, {}, {}));
        // IsActive has no way to report an error; an unknown handle simply reads as stopped.
        EXPECT_EQ(audio->IsActive(bad), AudioState::Stopped);
        EXPECT_EQ(bytes, 5u);
        EXPECT_EQ(value, 5.0f);
    }
    audio->Free();
    EXPECT_FALSE(audio->Play(handle, false)) << "freeing the library invalidates its handles";
}

// Two channels at 30000 add up to 60000, above the 16-bit maximum. Clipping gives 32767, whereas
// wrapping would turn the sum into -5536, a loud click.
TEST_F(AudioTest, ChannelsMixAndClipInsteadOfWrapping) {
    std::string error;
    const AudioHandle loud1 = audio->LoadPcm(std::vector<int16_t>(20, 30000), 1000, &error);
    const AudioHandle loud2 = audio->LoadPcm(std::vector<int16_t>(20, 30000), 1000, &error);
    audio->Play(loud1, false);
    audio->Play(loud2, false);
    EXPECT_EQ(device->Pull(1)[0], 32767);
}

TEST_F(AudioTest, ThreeDimensionalCallsRememberTheirValues) {
    const AudioHandle handle = LoadRamp(10);
    audio->Set3DFactors(0.5f, 0.5f, 0.0f);
    audio->Set3DPosition({1, 2, 3}, {}, {0, 0, -1}, {0, 1, 0});
    ASSERT_TRUE(audio->SetChannel3DPosition(handle, {4, 5, 6}, {0, 0, 1}, {}));
    audio->Apply3D();
    const oxu::Audio3DListener listener = audio->Listener();
    EXPECT_EQ(listener.distanceFactor, 0.5f);
    EXPECT_EQ(listener.dopplerFactor, 0.0f);
    EXPECT_EQ(listener.position.y, 2.0f);
    EXPECT_EQ(listener.front.z, -1.0f);
    // Set3DFactors, Set3DPosition and SetChannel3DPosition do not count as an apply; the single
    // Apply3D call does.
    EXPECT_EQ(listener.applyCount, 1);
    oxu::Audio3DSource source;
    ASSERT_TRUE(audio->Channel3D(handle, &source));
    EXPECT_EQ(source.position.z, 6.0f);
}

TEST(AudioDevice, WithoutADeviceNothingLoads) {
    // The false makes the test backend refuse to open. Init must then report why, and both loaders
    // must answer with handle 0.
    Audio audio(std::make_unique<AudioTestOutput>(std::vector<std::string>{}, false));
    std::string error;
    EXPECT_FALSE(audio.Init(44100, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(audio.IsInitialised());
    EXPECT_EQ(audio.LoadPcm(Ramp(10), 44100, &error), 0u);
    EXPECT_EQ(audio.LoadSample("..//other//Velmora.mp3", &error), 0u);
}

TEST(AudioDevice, SdlDummyDriverPlaysOnItsOwnThread) {
    // The last argument 0 keeps a driver that the environment already names. The variable has to
    // be set before Init, when SDL picks its driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio audio(oxu::MakeSdlAudioOutput());
    std::string error;
    ASSERT_TRUE(audio.Init(44100, &error)) << error;
    // Four seconds of stereo at a constant level.
    const AudioHandle handle = audio.LoadPcm(std::vector<int16_t>(44100 * 2 * 4, 100), 44100, &error);
    ASSERT_NE(handle, 0u) << error;
    ASSERT_TRUE(audio.Play(handle, false));
    uint64_t bytes = 0;
    // The loop ends at the first pull; the deadline only bounds a device thread that never runs
    // (a busy machine can starve it for seconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bytes == 0 && std::chrono::steady_clock::now() < deadline) {
        // Calls from this thread while the device thread mixes.
        audio.Play(handle, false);
        audio.SetAttribute(handle, AudioAttribute::Volume, 0.5f);
        audio.GetPosition(handle, &bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(bytes, 0u) << "the device thread never pulled";
    // Even when read while the device thread is mixing, the position must fall on a whole frame.
    EXPECT_EQ(bytes % 4, 0u);
    audio.Free();
    EXPECT_FALSE(audio.IsInitialised());
}

}  // namespace
