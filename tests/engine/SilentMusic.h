// A music player over the sound library's test backend whose soundtrack channel (0) holds a few
// seconds of silence, loaded and not playing: what a render loop's frame does to the music shows in
// its state. Construct and use it on the test's thread.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioPlayer.h"
#include "engine/Data_Interface.h"
#include "platform/Audio.h"
#include "platform/AudioTestOutput.h"

namespace oxu::test {

struct SilentMusic {
  SilentMusic() : audio(std::make_unique<Audio>(std::make_unique<AudioTestOutput>())), player(*audio) {
    std::string error;
    EXPECT_TRUE(audio->Init(44100, &error)) << error;
    player.Handles[0] = audio->LoadPcm(std::vector<int16_t>(44100 * 2 * 3, 0), 44100, &error);
    EXPECT_NE(player.Handles[0], 0u) << error;
    player.Frequencies[0] = 44100;
  }
  AudioState State() const { return audio->IsActive(player.Handles[0]); }

  std::unique_ptr<Audio> audio;
  AudioPlayer player;
};

// Plays frames of a render loop (`frame`) over the engine's music put in place of its player: a
// stopped channel starts, a paused one resumes, each at the next frame. The engine's own player is
// put back.
inline void ExpectEveryFrameKeepsTheMusicPlaying(Data_Interface& engine, const std::function<void()>& frame) {
  SilentMusic music;
  AudioPlayer* const before = engine.Audio;
  engine.Audio = &music.player;
  EXPECT_EQ(music.State(), AudioState::Stopped);
  frame();
  EXPECT_EQ(music.State(), AudioState::Playing) << "a stopped channel starts";
  music.player.Pause(0);
  frame();
  EXPECT_EQ(music.State(), AudioState::Playing) << "a paused channel resumes";
  engine.Audio = before;
}

}  // namespace oxu::test
