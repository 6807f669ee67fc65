// The engine state object: the one object every scene is handed. It holds the scene table, the
// render size, the shared GL objects, the music player, mouse, wheel and key state, the first tracked
// VR controller, the current eye's camera matrices, the start-up interface and the quit flag.
//
// Threads. The main thread runs `Init` and then `Frame` in a loop; it is the only reader of the SDL
// event queue. The render thread (the GL thread) writes the render size, time step, renderer, matrices,
// `Aux`, the shared GL objects and the VR block, and reads the input. Fields that one thread writes
// while the other reads them are std::atomic (mouse, buttons, wheel, keys, frame count, quit); the
// others are used by one thread at a time (filled on the main thread before the render thread starts,
// or written and read only on the render thread).
//
// The render thread creates the window and its GL context. X11 hands the events of that moment (the
// window's mapping among them) to whichever thread reads the display, and window creation waits for
// them, so the main thread leaves SDL alone until the render thread sets `WindowReady`.
//
// Events the render thread's renderer wants (its own key toggles, window and quit events) reach it
// through `RenderEvents`: the main thread copies them there while polling, the render thread drains
// that queue instead of polling SDL.
//
// The camera matrices (`MVP`, `Projection`, `View`, `EyeView`) are 16 floats in OpenGL column order
// (element 4 * column + row), handed to programs untransposed. `ControllerPose` is a row-major TMat4.
#pragma once

#include <SDL2/SDL_events.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "assets/ParticleComputeShader.h"
#include "math/TMat4.h"
#include "math/TVector.h"

class Part;
class TShader;
class AudioPlayer;
class VREngine2;
class Prototype_Part;

// A bounded first-in first-out hand-off of SDL events from the thread that polls SDL (the main
// thread) to the render thread. Push and Pop may be called from any thread at the same time. When the
// queue is full the oldest event is dropped, so a render thread that never drains (no window) cannot
// make the main thread grow memory or block.
class RenderEventQueue {
public:
    static constexpr std::size_t kCapacity = 256;

    // Whether the main thread forwards events of this type: key presses and releases, window
    // events and the quit request. Pointer motion and the rest stay with the main thread.
    static bool Forwards(uint32_t eventType);

    void Push(const SDL_Event& event);
    // Takes the oldest event into *event; false when the queue is empty.
    bool Pop(SDL_Event* event);
    std::size_t Size() const;
    // Events dropped because the queue was full.
    std::size_t Dropped() const;

private:
    mutable std::mutex mutex_;
    std::array<SDL_Event, kCapacity> events_{};
    std::size_t head_ = 0;  // index of the oldest event
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
};

struct Data_Interface {
public:
    Data_Interface();
    Data_Interface(const Data_Interface&) = delete;
    Data_Interface& operator=(const Data_Interface&) = delete;

    // Scene table: 0 is the current scene (the only one driven); filled by the start-up on the main
    // thread before the render thread starts.
    Part* Parts[9] = {};
    // Render size in pixels: the size of the eye targets the scene draws into (the start-up size on
    // the desktop, the headset's on the stereo path), copied by the render thread every frame.
    float Width = 0;
    float Height = 0;
    // Loading-progress callback, installed by the render thread before the scene loads.
    void (*ProgressCallback)(float step) = nullptr;
    // Only its curl and Voronoi textures are used: loaded once by the render thread, copied by every
    // particle scene into its own compute objects.
    ParticleComputeShader SharedCompute;

    // First tracked VR controller (render thread; zero on the desktop path).
    uint8_t GripHeld = 0;
    uint8_t MenuPressed = 0;
    uint8_t PadTouched = 0;
    uint8_t TriggerPressed = 0;
    uint8_t PadPressed = 0;
    float AxisX = 0, AxisY = 0;          // touchpad travel accumulated while touched
    float AxisStepX = 0, AxisStepY = 0;  // last frame's touchpad step
    float PadX = 0, PadY = 0;            // current touchpad position

    // Shared programs built by the render thread ("../shaders/common/").
    TShader* FixedShader = nullptr;
    TShader* FixedTextureShader = nullptr;
    // Music player, created by the start-up on the main thread, then used by the render thread.
    AudioPlayer* Audio = nullptr;

    int Toggle = 0;                     // VR: trigger presses minus grip presses
    TMat4 ControllerPose;               // VR: first device's pose, row-major (identity)
    float ControllerPosition[3] = {};   // VR: first device's position

    // Cursor mapped as (x - 500) * 0.01 and (y - 500) * -0.01; written by the main thread.
    std::atomic<float> MouseX{0};
    std::atomic<float> MouseY{0};
    // The same two values again (read by the particle compute passes).
    std::atomic<float> MouseX2{0};
    std::atomic<float> MouseY2{0};
    std::atomic<float> Wheel{0};        // +-0.2 per notch
    std::atomic<int> WheelNotches{0};   // +-1 per notch

    float EyeOffset[3] = {};            // translation the eye pass applies to the eye matrices
    // Turn about the vertical, degrees, that the eye pass applies after EyeOffset (the headset's
    // placement of a scene, Entrypoint::DispatchInput); 0 leaves the eye matrices as the offset gives them.
    float EyeTurn = 0.0f;
    // The size the eye pass shows the scene at, after the offset and the turn, about the tracking
    // space's origin (the headset's placement of a scene whose subject is a miniature); 1 as it is.
    float EyeScale = 1.0f;
    // The tilt about the level axis through the standing viewer's eyes, degrees, after the turn (a
    // view from above seen standing); 0 looks level.
    float EyePitch = 0.0f;
    VREngine2* Renderer = nullptr;      // render thread
    bool VRMode = false;                // render thread
    float DeltaTime = 123.0f;           // seconds of the current frame, render thread

    // Mouse buttons and the key table, written by the main thread; consumers on the render thread
    // clear the entries they act on (LeftButton, Keys[30], Keys[31], Keys[44]).
    std::atomic<bool> LeftButton{false};
    std::atomic<bool> RightButton{false};
    std::atomic<bool> Keys[256] = {};   // indexed by SDL scancode

    float Aux[16] = {};                 // [0] scene time, [1] first tracked device's x
    int Eye = 0;                        // eye being drawn
    float MVP[16] = {};                 // view-projection of the current eye, column order
    float Projection[16] = {};
    float View[16] = {};
    float EyeView[16] = {};

    Prototype_Part* Prototype = nullptr;
    std::atomic<int> FrameCount{0};     // main-loop steps
    std::atomic<bool> Quit{false};      // ends the main loop
    // Set by the render thread once its window and context exist (or their creation failed);
    // until then `Frame` reads no SDL state.
    std::atomic<bool> WindowReady{false};

    // Events for the renderer's own poll (see the header comment).
    RenderEventQueue RenderEvents;

    // Main thread, once, after the prototype is stored: clears Quit and starts the prototype. Without
    // a prototype prints "PROTOTYPE NOT SET!!", reads one non-blank character and ends the process
    // with exit code 1.
    void Init();
    // Main thread: one step of the main loop (prototype quit request, frame count, mouse, buttons,
    // all pending SDL events, then the prototype's Frame). A step that took no event (or ran before
    // the window was ready) then sleeps `kIdleStep`, so the loop polls about 500 times a second
    // instead of spinning; a step with events returns at once for the next ones.
    void Frame();
    static constexpr std::chrono::milliseconds kIdleStep{2};
    // Main thread: stores the start-up interface.
    void SetPrototype(Prototype_Part* prototype);

    // One event of the main-loop step: wheel notches, key table, "vkey : " line, Escape. Events the
    // renderer wants are also forwarded to RenderEvents.
    void HandleEvent(const SDL_Event& event);

    // The far plane of the scenes' own camera (SetCamera), in scene units.
    static constexpr float kCameraFarPlane = 250.0f;
    // Render thread: perspective (fovDegrees, Width / Height, 0.01, kCameraFarPlane) and the look-at
    // view from eye to target; Projection := projection, MVP := projection * view, View := view.
    // Copies eye and target into the renderer's head record when there is a renderer. Leaves the
    // texture matrix mode selected with texture unit 0 active (needs the GL context).
    void SetCamera(TVector eye, TVector target, TVector up, float fovDegrees);
    // As SetCamera, with projection * view written to out (16 floats) instead of MVP.
    void SetCameraInto(TVector eye, TVector target, TVector up, float fovDegrees, float* out);

    // Pure helpers of the input step and the camera (any thread).
    static float CursorToMouseX(int x);
    static float CursorToMouseY(int y);
    // Exact button masks: 1 left, 4 right, 5 both; anything else neither.
    static void ButtonsFromMask(uint32_t mask, bool* left, bool* right);
    // What gluPerspective builds, column order.
    static void PerspectiveMatrix(float fovDegrees, float aspect, float zNear, float zFar, float* out);
    // What gluLookAt builds, column order.
    static void LookAtMatrix(const TVector& eye, const TVector& target, const TVector& up, float* out);
    // out := a * b, all column order (b applied first).
    static void MultiplyColumnMajor(const float* a, const float* b, float* out);
};

// The program's engine object, built before the program entry runs and never destroyed.
extern Data_Interface engine;
