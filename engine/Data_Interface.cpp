/*
 * Takes input on the main thread, publishes it in atomics and a locked queue for the render
 * thread, and builds the camera matrices. Once WindowReady is set, a Frame step reads the mouse,
 * drains SDL's events through HandleEvent and then runs the prototype; before that it leaves SDL
 * untouched. HandleEvent updates wheel, keys and Quit, then copies the events the renderer wants
 * into RenderEvents. On the render thread, SetCamera goes through SetCameraInto, which multiplies
 * the results of PerspectiveMatrix and LookAtMatrix and also overwrites the shared Projection and
 * View.
 */
#include "engine/Data_Interface.h"

#include <SDL2/SDL.h>

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/PointerHook.h"
#include "engine/Prototype_Part.h"
#include "engine/Timer.h"
#include "engine/VREngine2.h"
#include "platform/Process.h"

Data_Interface engine;

namespace {

constexpr int kScancodeEscape = 41;

}  // namespace

bool RenderEventQueue::Forwards(uint32_t eventType) {
    return eventType == SDL_KEYDOWN || eventType == SDL_KEYUP || eventType == SDL_QUIT ||
           eventType == SDL_WINDOWEVENT;
}

void RenderEventQueue::Push(const SDL_Event& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropping the oldest event frees the slot the new one takes. With head_ 0 and count_ 256,
    // head_ becomes 1 and count_ 255, and the write goes to (1 + 255) % 256 = 0.
    if (count_ == kCapacity) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
        ++dropped_;
    }
    events_[(head_ + count_) % kCapacity] = event;
    ++count_;
}

bool RenderEventQueue::Pop(SDL_Event* event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return false;
    *event = events_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return true;
}

std::size_t RenderEventQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

std::size_t RenderEventQueue::Dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

Data_Interface::Data_Interface() {
    // The elapsed timer's first reading (its baseline for later readings on the main thread).
    GetElapsedTime();
}

void Data_Interface::SetPrototype(Prototype_Part* prototype) { Prototype = prototype; }

void Data_Interface::Init() {
    Quit = false;
    if (Prototype) {
        Prototype->Init(this);
        return;
    }
    std::printf("PROTOTYPE NOT SET!!\n");
    std::fflush(stdout);
    char answer = 0;
    // The space in the format skips blanks and newlines, so the read waits for a visible character
    // or the end of input.
    if (std::scanf(" %c", &answer) < 1) answer = 0;
    oxu::ExitProcess(1);
}

// Cursor 500 maps to 0 and 700 to 2; CursorToMouseY flips the sign, so 700 gives -2 and values
// grow upwards.
float Data_Interface::CursorToMouseX(int x) { return (static_cast<float>(x) - 500.0f) * 0.01f; }

float Data_Interface::CursorToMouseY(int y) { return (static_cast<float>(y) - 500.0f) * -0.01f; }

// The whole mask is compared, not single bits: with the middle button (2) also held, left gives 3
// and neither output is set.
void Data_Interface::ButtonsFromMask(uint32_t mask, bool* left, bool* right) {
    *left = mask == 1 || mask == 5;
    *right = mask == 4 || mask == 5;
}

void Data_Interface::Frame() {
    if (Prototype && Prototype->quitRequest) Quit = true;
    ++FrameCount;
    // The prototype still runs while the window is being made, so its quit request can be picked
    // up by the next step.
    if (!WindowReady) {
        if (Prototype) Prototype->Frame(this);
        std::this_thread::sleep_for(kIdleStep);
        return;
    }

    int x = 0, y = 0;
    const uint32_t mask = SDL_GetMouseState(&x, &y);
    // A pointer from the environment replaces only the position; the buttons still come from SDL's
    // mask.
    if (const std::optional<oxu::PointerPosition>& pointer = oxu::PointerFromEnvironment()) {
        x = pointer->x;
        y = pointer->y;
    }
    const float mouseX = CursorToMouseX(x);
    const float mouseY = CursorToMouseY(y);
    MouseX = mouseX;
    MouseY = mouseY;
    MouseX2 = mouseX;
    MouseY2 = mouseY;
    bool left = false, right = false;
    ButtonsFromMask(mask, &left, &right);
    LeftButton = left;
    RightButton = right;

    SDL_PumpEvents();
    SDL_Event event;
    bool anyEvent = false;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
        anyEvent = true;
    }

    if (Prototype) Prototype->Frame(this);
    // A step that found nothing to do gives its core away for a moment: spinning here took a whole core
    // (and as much of the X server) from the renderer, which on a two-core machine halved the frame rate.
    if (!anyEvent) std::this_thread::sleep_for(kIdleStep);
}

void Data_Interface::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEWHEEL:
            // Three single notches up and one down leave WheelNotches at 2 and Wheel at about 0.4.
            if (event.wheel.y == 1 || event.wheel.y == -1) {
                const double notch = event.wheel.y == 1 ? 0.2 : -0.2;
                Wheel = static_cast<float>(static_cast<double>(Wheel.load()) + notch);
                WheelNotches += event.wheel.y;
            }
            break;
        case SDL_KEYDOWN: {
            const int scancode = event.key.keysym.scancode;
            std::printf("vkey : %d\n", scancode);
            // SDL scancodes can exceed 255, and Keys has 256 entries. A key outside the table is
            // still printed and forwarded.
            if (scancode >= 0 && scancode < 256) Keys[scancode] = true;
            if (scancode == kScancodeEscape) Quit = true;
            break;
        }
        case SDL_KEYUP: {
            const int scancode = event.key.keysym.scancode;
            if (scancode >= 0 && scancode < 256) Keys[scancode] = false;
            break;
        }
        case SDL_QUIT:
            // The window's close button, and SIGINT or SIGTERM (which SDL turns into this event), end
            // the program as Esc does.
            Quit = true;
            break;
        default:
            break;
    }
    // Forwarding comes after the local handling and does not replace it: Esc sets Quit here and
    // also reaches the renderer.
    if (RenderEventQueue::Forwards(event.type)) RenderEvents.Push(event);
}

void Data_Interface::PerspectiveMatrix(float fovDegrees, float aspect, float zNear, float zFar,
                                       float* out) {
    // The arithmetic of gluPerspective, in double precision like GLU.
    const double radians = static_cast<double>(fovDegrees) / 2.0 * M_PI / 180.0;
    const double deltaZ = static_cast<double>(zFar) - zNear;
    const double sine = std::sin(radians);
    for (int i = 0; i < 16; ++i) out[i] = 0.0f;
    // These cases would divide by zero below: equal planes, a zero field of view or a zero aspect.
    if (deltaZ == 0 || sine == 0 || aspect == 0) {
        // gluPerspective leaves the matrix alone for these: the product stays the identity.
        out[0] = out[5] = out[10] = out[15] = 1.0f;
        return;
    }
    const double cotangent = std::cos(radians) / sine;
    // A 90 degree field of view has cotangent 1, so at 16:9 out[0] is 0.5625 and out[5] is 1.
    out[0] = static_cast<float>(cotangent / aspect);
    out[5] = static_cast<float>(cotangent);
    out[10] = static_cast<float>(-(static_cast<double>(zFar) + zNear) / deltaZ);
    // This puts -z into w, so the later division by w shrinks distant points.
    out[11] = -1.0f;
    out[14] = static_cast<float>(-2.0 * zNear * zFar / deltaZ);
}

namespace {

void Normalize(float v[3]) {
    const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN. LookAtMatrix meets this when eye equals
    // target or when up is parallel to the view direction.
    if (r == 0.0f) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}

void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void Data_Interface::LookAtMatrix(const TVector& eye, const TVector& target, const TVector& up,
                                  float* out) {
    // The arithmetic of gluLookAt (single precision), then the translation by -eye as the GL
    // applies it on the right.
    float forward[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    float upv[3] = {up.x, up.y, up.z};
    float side[3];
    Normalize(forward);
    Cross(forward, upv, side);
    Normalize(side);
    // Up is rebuilt from side and forward, so the three axes are at right angles even when the
    // given up leans along the view.
    Cross(side, forward, upv);
    const float m[16] = {side[0], upv[0], -forward[0], 0.0f,
                         side[1], upv[1], -forward[1], 0.0f,
                         side[2], upv[2], -forward[2], 0.0f,
                         0.0f,    0.0f,   0.0f,        1.0f};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
    const float x = -eye.x, y = -eye.y, z = -eye.z;
    // Eye (0, 0, 5) looking at the origin with up (0, 1, 0) gives an identity rotation and out[14]
    // = -5, which places the origin 5 units ahead along -z.
    for (int row = 0; row < 4; ++row)
        out[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

void Data_Interface::MultiplyColumnMajor(const float* a, const float* b, float* out) {
    // The local result lets out be the same array as a or b, whose elements are still being read
    // while the sums are formed.
    float result[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * column + k];
            result[4 * column + row] = sum;
        }
    for (int i = 0; i < 16; ++i) out[i] = result[i];
}

void Data_Interface::SetCamera(TVector eye, TVector target, TVector up, float fovDegrees) {
    SetCameraInto(eye, target, up, fovDegrees, MVP);
}

void Data_Interface::SetCameraInto(TVector eye, TVector target, TVector up, float fovDegrees,
                                   float* out) {
    // Both sizes are floats, so 640 / 360 keeps its fraction. They must be set before the first
    // camera call.
    const float aspect = Width / Height;
    float view[16];
    // Projection and View are overwritten here even when out is not MVP, so they describe the
    // camera set last.
    PerspectiveMatrix(fovDegrees, aspect, 0.01f, kCameraFarPlane, Projection);
    LookAtMatrix(eye, target, up, view);
    float product[16];
    MultiplyColumnMajor(Projection, view, product);
    for (int i = 0; i < 16; ++i) {
        out[i] = product[i];
        View[i] = view[i];
    }
    // Callers rely on the state the matrix-stack form of this set-up leaves behind.
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    if (Renderer) {
        Renderer->head.position[0] = eye.x;
        Renderer->head.position[1] = eye.y;
        Renderer->head.position[2] = eye.z;
        // head.forward receives the target point itself, not a direction from the eye.
        Renderer->head.forward[0] = target.x;
        Renderer->head.forward[1] = target.y;
        Renderer->head.forward[2] = target.z;
    }
}
