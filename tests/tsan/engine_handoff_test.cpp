// The two threads of the program share the engine object and the sound library. These cases run the
// real hand-offs concurrently so ThreadSanitizer sees every access: the main thread's input step
// (the only SDL poller) against a render thread that drains the forwarded events and consumes keys,
// and the sound library's calls against the device thread that mixes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/Data_Interface.h"
#include "platform/Audio.h"
#include "platform/AudioTestOutput.h"

namespace {

SDL_Event Key(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    return event;
}

TEST(EngineHandoff, MainThreadInputReachesTheRenderThreadWhole) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Data_Interface state;
    state.WindowReady = true;
    constexpr int kPresses = 60;  // each a key-down and key-up of C: well inside the queue
    std::atomic<bool> mainDone{false};
    int cDowns = 0, cUps = 0, actions = 0;
    float lastWheel = 0;

    // The render thread's side: the renderer's poll, the dispatcher's key '1' and the scenes' reads.
    std::thread render([&] {
        auto drain = [&] {
            SDL_Event event;
            while (state.RenderEvents.Pop(&event)) {
                if (event.key.keysym.sym != SDLK_c) continue;
                if (event.type == SDL_KEYDOWN) ++cDowns;
                if (event.type == SDL_KEYUP) ++cUps;
            }
        };
        while (!mainDone) {
            drain();
            if (state.Keys[30].exchange(false)) ++actions;
            state.Keys[44] = false;
            state.LeftButton = false;
            lastWheel = state.Wheel + state.MouseX + state.MouseY2 + state.FrameCount;
            state.DeltaTime = 0.016f;
        }
        drain();
    });

    for (int i = 0; i < kPresses; ++i) {
        SDL_Event events[] = {Key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c), Key(SDL_KEYUP, SDL_SCANCODE_C, SDLK_c),
                              Key(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1), Key(SDL_KEYUP, SDL_SCANCODE_1, SDLK_1)};
        for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1);
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = 1;
        SDL_PushEvent(&wheel);
        state.Frame();
    }
    mainDone = true;
    render.join();

    EXPECT_EQ(cDowns, kPresses);
    EXPECT_EQ(cUps, kPresses);
    EXPECT_EQ(state.RenderEvents.Dropped(), 0u);
    EXPECT_EQ(state.WheelNotches, kPresses);
    EXPECT_EQ(state.FrameCount, kPresses);
    EXPECT_LE(actions, kPresses);
    (void)lastWheel;
}

TEST(EngineHandoff, SoundCallsAreSafeAgainstTheDeviceThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    oxu::Audio audio(oxu::MakeSdlAudioOutput());
    std::string error;
    ASSERT_TRUE(audio.Init(44100, &error)) << error;
    const oxu::AudioHandle handle =
        audio.LoadPcm(std::vector<int16_t>(44100 * 2, 1000), 44100, &error);
    ASSERT_NE(handle, 0u) << error;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    uint64_t bytes = 0;
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end) {
        audio.Play(handle, false);
        audio.SlideAttribute(handle, oxu::AudioAttribute::Volume, (rounds % 2) ? 1.0f : 0.2f, 50);
        audio.GetPosition(handle, &bytes);
        if (rounds % 7 == 0) audio.Pause(handle);
        if (rounds % 11 == 0) audio.SetPosition(handle, 0);
        ++rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.Free();
    EXPECT_GT(rounds, 0);
}

TEST(EngineHandoff, TestBackendPulledFromAnotherThread) {
    auto output = std::make_unique<oxu::AudioTestOutput>();
    oxu::AudioTestOutput* device = output.get();
    oxu::Audio audio(std::move(output));
    std::string error;
    ASSERT_TRUE(audio.Init(1000, &error));
    const oxu::AudioHandle handle = audio.LoadPcm(std::vector<int16_t>(2000, 5), 1000, &error);
    std::atomic<bool> done{false};
    std::thread pull([&] {
        while (!done) device->Pull(64);
    });
    for (int i = 0; i < 2000; ++i) {
        audio.Play(handle, i % 50 == 0);
        audio.SetAttribute(handle, oxu::AudioAttribute::Frequency, 500.0f + (i % 3) * 500.0f);
        if (i % 13 == 0) audio.Pause(handle);
    }
    done = true;
    pull.join();
    float frequency = 0;
    EXPECT_TRUE(audio.GetAttribute(handle, oxu::AudioAttribute::Frequency, &frequency));
}

}  // namespace
