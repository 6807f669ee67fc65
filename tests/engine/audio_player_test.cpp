// The music player over the sound library's test backend: start-up from a real MP3 file, the calls
// the render loop and the scenes make, and the silent show when there is no device or no file.
#include <gtest/gtest.h>

#include <memory>

#include "engine/AudioPlayer.h"
#include "platform/AudioTestOutput.h"
#include "tests/engine/Mp3Fixture.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::Audio;
using oxu::AudioAttribute;
using oxu::AudioState;
using oxu::AudioTestOutput;

// Gives each test an Audio over a test output with two named devices. The tests build their own
// players over `*audio` as locals, so a player is gone before the Audio it refers to.
class AudioPlayerTest : public ::testing::Test {
protected:
    // `opens` goes to the test output and decides whether its device can be opened; the default
    // lets plain TEST_F tests use this fixture.
    explicit AudioPlayerTest(bool opens = true) {
        auto output = std::make_unique<AudioTestOutput>(
            std::vector<std::string>{"Speakers", "Headphones"}, opens);
        // The raw pointer has to be taken before the move, which leaves `output` empty.
        device = output.get();
        audio = std::make_unique<Audio>(std::move(output));
    }
    // A player whose channel i holds `seconds` of silence at 44.1 kHz, without going through Init.
    void LoadSilence(AudioPlayer& player, int i, double seconds) {
        // Several channels can be loaded in one test, so the device is opened only by the first
        // call. A failing ASSERT here leaves this helper only, not the test that called it.
        std::string error;
        if (!audio->IsInitialised()) {
            ASSERT_TRUE(audio->Init(44100, &error)) << error;
        }
        // The count is frames times two for stereo: 0.1 s gives 4410 frames and 8820 samples.
        player.Handles[i] = audio->LoadPcm(
            std::vector<int16_t>(static_cast<size_t>(seconds * 44100) * 2, 0), 44100, &error);
        ASSERT_NE(player.Handles[i], 0u) << error;
        // Init would have filled in the rate; without it the player has nothing to convert between
        // bytes and seconds with.
        player.Frequencies[i] = 44100;
    }
    // The position in bytes, where one frame of 16-bit stereo is 4 bytes.
    uint64_t Position(const AudioPlayer& player, int i) {
        uint64_t bytes = 0;
        audio->GetPosition(player.Handles[i], &bytes);
        return bytes;
    }
    // Not owned: it points to the output handed to `audio` and may be used only while that lives.
    // Tests pull frames through it to make time pass.
    AudioTestOutput* device = nullptr;
    std::unique_ptr<Audio> audio;
};

TEST_F(AudioPlayerTest, InitListsDevicesLoadsTheMusicAndPutsIt44SecondsIn) {
    oxu::test::TempDir dir;
    const std::string path = dir.File("music.mp3");
    // A quiet tone a little longer than the 44 s start position.
    ASSERT_TRUE(oxu::test::WriteMp3(path, oxu::test::SineTone(44100, 2, 45.0, 50.0), 44100, 2));
    AudioPlayer player(*audio);
    oxu::test::StdoutCapture capture;
    player.Init(path);
    const std::string out = capture.Stop();
    // The exact match also shows that a successful load prints nothing beyond the device names.
    EXPECT_EQ(out, "Speakers\nHeadphones\n");
    ASSERT_NE(player.Handles[0], 0u);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(player.Handles[i], 0u);
    EXPECT_EQ(player.Frequencies[0], 44100.0f);
    EXPECT_EQ(Position(player, 0), AudioPlayer::kStartPosition);
    EXPECT_EQ(device->Frequency(), 44100);
    EXPECT_EQ(audio->Listener().rolloffFactor, 0.5f);
    EXPECT_EQ(audio->IsActive(player.Handles[0]), AudioState::Stopped) << "nothing plays before the show";
    // 44 s of 16-bit stereo at 44.1 kHz is 44 * 44100 * 4 = 7,761,600 bytes.
    EXPECT_NEAR(player.GetTime(0, 2), 44.0f, 1e-4);
}

TEST_F(AudioPlayerTest, MissingMusicPrintsOneLineAndEveryCallIsHarmless) {
    oxu::test::TempDir dir;
    const std::string path = dir.File("absent.mp3");
    AudioPlayer player(*audio);
    oxu::test::StdoutCapture capture;
    player.Init(path);
    const std::string out = capture.Stop();
    // Searching backwards from index 0 can match only at the start, so this is a prefix test that
    // leaves the reason after the path open.
    EXPECT_EQ(out.rfind("Speakers\nHeadphones\nAudio: cannot load music \"" + path, 0), 0u) << out;
    // The first newline after "Audio:" must be the last character of the output, which rules out a
    // second line.
    EXPECT_EQ(out.find('\n', out.find("Audio:")), out.size() - 1) << "one line: " << out;
    EXPECT_EQ(player.Handles[0], 0u);
    player.Play(0);
    player.Pause(0);
    player.PauseAll();
    player.SetVolume(0, 1);
    player.FadeIn(0);
    player.FadeOut(0);
    player.SetPosition(0, 0);
    player.Sync(0, 10.0f, 2);
    player.Set3DPosition(0, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0});
    EXPECT_EQ(player.GetTime(0, 2), 0.0f) << "no rate: no time, not a division by zero";
}

// The program's start-up decodes the music while the renderer starts: the device opens at once, and the
// first call after that finds the music loaded exactly as Init would have left it.
TEST_F(AudioPlayerTest, BackgroundLoadEndsLikeInitAtTheFirstCall) {
    oxu::test::TempDir dir;
    const std::string path = dir.File("music.mp3");
    ASSERT_TRUE(oxu::test::WriteMp3(path, oxu::test::SineTone(44100, 2, 45.0, 50.0), 44100, 2));
    AudioPlayer player(*audio);
    oxu::test::StdoutCapture capture;
    player.InitInBackground(path);
    EXPECT_EQ(device->Frequency(), 44100) << "the device opens before the decoding ends";
    // This is the first call that needs the music, so it has to come before the direct reads of
    // Handles and Frequencies below, which cannot wait for the load themselves.
    EXPECT_NEAR(player.GetTime(0, 2), 44.0f, 1e-4);
    EXPECT_EQ(capture.Stop(), "Speakers\nHeadphones\n");
    ASSERT_NE(player.Handles[0], 0u);
    EXPECT_EQ(player.Frequencies[0], 44100.0f);
    player.SetPosition(0, 0);
    EXPECT_EQ(Position(player, 0), 0u);
}

TEST_F(AudioPlayerTest, BackgroundLoadOfMissingMusicReportsItAtTheFirstCall) {
    oxu::test::TempDir dir;
    const std::string path = dir.File("absent.mp3");
    oxu::test::StdoutCapture capture;
    {
        // The inner scope destroys the player before the capture stops, so a second report made
        // during destruction would be counted too.
        AudioPlayer player(*audio);
        player.InitInBackground(path);
        player.Play(0);
        EXPECT_EQ(player.Handles[0], 0u);
        EXPECT_EQ(player.GetTime(0, 2), 0.0f);
    }
    const std::string out = capture.Stop();
    EXPECT_NE(out.find("Audio: cannot load music \"" + path), std::string::npos) << out;
    // Equal first and last matches mean one occurrence. Both would also be equal with no match at
    // all, which the line above excludes.
    EXPECT_EQ(out.find("Audio:"), out.rfind("Audio:")) << "reported once: " << out;
}

TEST_F(AudioPlayerTest, PlayerDestroyedDuringABackgroundLoadWaitsForIt) {
    oxu::test::TempDir dir;
    const std::string path = dir.File("music.mp3");
    ASSERT_TRUE(oxu::test::WriteMp3(path, oxu::test::SineTone(44100, 2, 5.0, 50.0), 44100, 2));
    // The temporary player dies at the end of its statement, right after the load was started.
    // There is no expectation on the output: the test passes by finishing without a crash or hang.
    oxu::test::StdoutCapture capture;
    { AudioPlayer(*audio).InitInBackground(path); }
    capture.Stop();
}

class NoDevicePlayerTest : public AudioPlayerTest {
protected:
    NoDevicePlayerTest() : AudioPlayerTest(false) {}
};

TEST_F(NoDevicePlayerTest, WithoutASoundDeviceTheShowRunsSilent) {
    AudioPlayer player(*audio);
    oxu::test::StdoutCapture capture;
    // The expected output has no complaint about the file, only about the device: without a
    // device, Init reports no music error.
    player.Init("..//other//Velmora.mp3");
    const std::string out = capture.Stop();
    EXPECT_EQ(out, "Speakers\nHeadphones\nAudio: no sound device (no sound device); the show runs silent.\n");
    EXPECT_EQ(player.Handles[0], 0u);
    player.Play(0);
    EXPECT_EQ(player.GetTime(0, 2), 0.0f);
}

TEST_F(AudioPlayerTest, PlayEveryFrameKeepsPlayingWithoutRestart) {
    AudioPlayer player(*audio);
    LoadSilence(player, 0, 1.0);
    player.Play(0);
    // 441 frames are 10 ms. Two pulls add up to 882 frames, or 3528 bytes; a Play that restarted
    // the channel would put the position back to 0.
    device->Pull(441);
    player.Play(0);
    device->Pull(441);
    player.Play(0);
    EXPECT_EQ(Position(player, 0), 882u * 4);
    player.SetPosition(0, 0);
    EXPECT_EQ(Position(player, 0), 0u);
    EXPECT_EQ(audio->IsActive(player.Handles[0]), AudioState::Playing);
}

TEST_F(AudioPlayerTest, PauseAllPausesChannelsZeroToSixOnly) {
    AudioPlayer player(*audio);
    for (int i = 0; i < 10; ++i) {
        LoadSilence(player, i, 0.1);
        player.Play(i);
    }
    player.PauseAll();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(audio->IsActive(player.Handles[i]), i < 7 ? AudioState::Paused : AudioState::Playing)
            << i;
    // Play on a paused channel resumes it, and Pause works on one channel alone.
    player.Play(3);
    EXPECT_EQ(audio->IsActive(player.Handles[3]), AudioState::Playing);
    player.Pause(3);
    EXPECT_EQ(audio->IsActive(player.Handles[3]), AudioState::Paused);
}

// The bound is 0.2 s: just inside it on either side the music is left where it plays, just outside
// it is set to the time asked for (10.0 s: 1,764,000 bytes of 44.1 kHz 16-bit stereo).
TEST_F(AudioPlayerTest, SyncMovesOnlyWhenMoreThanAFifthOfASecondOff) {
    // `at` is the time the channel stands at before Sync asks for 10.0 s. No case lies exactly 0.2
    // s off, so the behaviour at the bound itself is not fixed here.
    struct Case {
        double at;
        bool moved;
    } cases[] = {
        {10.1, false}, {9.9, false},   // well inside
        {10.19, false}, {9.81, false}, // just inside
        {10.21, true}, {9.79, true},   // just outside
        {10.3, true}, {9.7, true},     // well outside
    };
    AudioPlayer player(*audio);
    LoadSilence(player, 0, 11.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The cast cuts to whole frames before the multiplication by 4, so the position always
        // falls on a frame boundary and can be compared exactly.
        const uint64_t playing = static_cast<uint64_t>(c.at * 44100) * 4;
        player.SetPosition(0, playing);
        player.Sync(0, 10.0f, 2);
        EXPECT_EQ(Position(player, 0), c.moved ? 1764000u : playing);
    }
}

TEST_F(AudioPlayerTest, SyncUndoesASpeedChangeAndNeverGoesNegative) {
    AudioPlayer player(*audio);
    LoadSilence(player, 0, 2.0);
    // Doubles the playback rate; Sync must bring it back to the 44100 that LoadSilence stored in
    // Frequencies.
    audio->SetAttribute(player.Handles[0], AudioAttribute::Frequency, 88200.0f);
    player.SetPosition(0, 44100 * 4);
    // -5 s would be -882,000 bytes, which an unsigned position cannot hold, so the expected result
    // is the start of the music.
    player.Sync(0, -5.0f, 2);
    float frequency = 0;
    audio->GetAttribute(player.Handles[0], AudioAttribute::Frequency, &frequency);
    EXPECT_EQ(frequency, 44100.0f);
    EXPECT_EQ(Position(player, 0), 0u);
}

TEST_F(AudioPlayerTest, FadesRestartTheChannelAndSlideTheVolume) {
    AudioPlayer player(*audio);
    LoadSilence(player, 0, 3.0);
    // Starting one second in makes the restart visible; from position 0 it could not be told apart
    // from playing on.
    player.SetPosition(0, 44100 * 4);
    player.FadeIn(0);
    EXPECT_EQ(Position(player, 0), 0u);
    // Half a second brings the volume to 0.5, halfway through a fade of one second.
    device->Pull(22050);
    float volume = 0;
    audio->GetAttribute(player.Handles[0], AudioAttribute::Volume, &volume);
    EXPECT_NEAR(volume, 0.5f, 1e-3);

    player.SetPosition(0, 44100 * 4);
    player.FadeOut(0);
    device->Pull(44100);
    audio->GetAttribute(player.Handles[0], AudioAttribute::Volume, &volume);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(audio->IsActive(player.Handles[0]), AudioState::Playing);
    // One second pulled after the restart gives 176,400 bytes; without the restart it would be
    // 352,800.
    EXPECT_EQ(Position(player, 0), 44100u * 4) << "played on from its start, silent";
}

TEST_F(AudioPlayerTest, ThreeDimensionalPlacementOnlyWhilePlaying) {
    AudioPlayer player(*audio);
    LoadSilence(player, 0, 1.0);
    player.Set3DPosition(0, {3, 0, 4}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3});
    EXPECT_EQ(audio->Listener().applyCount, 0) << "a stopped channel is left alone";
    player.Play(0);
    player.Pause(0);
    player.Set3DPosition(0, {3, 0, 4}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3});
    EXPECT_EQ(audio->Listener().applyCount, 0) << "a paused channel is left alone";

    player.Play(0);
    player.Set3DPosition(0, {3, 0, 4}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3});
    const oxu::Audio3DListener listener = audio->Listener();
    // Exactly one apply: the two earlier calls, on the stopped and the paused channel, left
    // nothing behind to be applied later.
    EXPECT_EQ(listener.applyCount, 1);
    EXPECT_EQ(listener.position.x, 3.0f);
    EXPECT_EQ(listener.top.y, -1.0f) << "the top vector's y is flipped";
    oxu::Audio3DSource source;
    ASSERT_TRUE(audio->Channel3D(player.Handles[0], &source));
    EXPECT_EQ(source.position.y, 2.0f);
    // The orientation is the listener's position scaled to length 1: (3, 0, 4) has length 5,
    // giving (0.6, 0, 0.8). The source's own position does not enter into it.
    EXPECT_NEAR(source.orientation.x, 0.6f, 1e-6);
    EXPECT_NEAR(source.orientation.z, 0.8f, 1e-6);

    // The length is 0 here, so scaling by it would divide zero by zero.
    player.Set3DPosition(0, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3});
    ASSERT_TRUE(audio->Channel3D(player.Handles[0], &source));
    EXPECT_EQ(source.orientation.x, 0.0f) << "a listener at the origin gives no orientation, not NaN";
    EXPECT_EQ(source.orientation.z, 0.0f);
}

TEST_F(AudioPlayerTest, ChannelIndexesOutsideTheTableAreIgnored) {
    AudioPlayer player(*audio);
    LoadSilence(player, 0, 1.0);
    // One below the table, one just past its ten channels and one far outside.
    for (int i : {-1, 10, 1000}) {
        player.Play(i);
        player.Pause(i);
        player.SetVolume(i, 0.2f);
        player.Sync(i, 1.0f, 2);
        EXPECT_EQ(player.GetTime(i, 2), 0.0f);
    }
    // Channel 0 is loaded so that an index wrongly mapped onto it would show: the Play and Pause
    // above would leave it paused, not stopped.
    EXPECT_EQ(audio->IsActive(player.Handles[0]), AudioState::Stopped);
}

}  // namespace
