// The engine state object: construction, the main-loop step (fed through the real SDL event queue),
// the hand-off of renderer events, Init with and without a prototype, and the camera set-up against
// what GLU builds on the GL matrix stack.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <GL/glew.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "engine/Data_Interface.h"
#include "engine/Prototype_Part.h"
#include "engine/VREngine2.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Stands in for a scene script: it counts the steps and keeps the engine pointers it was handed,
// so tests can check both the call and its argument. The quitRequest flag that one test sets is
// inherited from Prototype_Part.
class RecordingPrototype : public Prototype_Part {
public:
    void Frame(Data_Interface* engine) override {
        ++frames;
        framed = engine;
    }
    void Init(Data_Interface* engine) override { initialised = engine; }
    int frames = 0;
    Data_Interface* framed = nullptr;
    Data_Interface* initialised = nullptr;
};

// The key table is indexed by scancode, so most tests leave sym at its default; it matters where
// the renderer's copy of an event is checked.
SDL_Event KeyEvent(uint32_t type, int scancode, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = sym;
    return event;
}

// y is the number of notches reported by this one event, with its sign giving the direction.
SDL_Event WheelEvent(int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    return event;
}

// A fresh engine object over SDL's event queue (no video: the cursor reads as pixel (0, 0), no
// buttons).
class EngineStepTest : public ::testing::Test {
protected:
    // Starts SDL's event subsystem alone, once for the whole suite; no window or display is
    // needed.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void SetUp() override {
        // SDL's queue belongs to the process, so events left by an earlier test would otherwise be
        // read by this one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        state = std::make_unique<Data_Interface>();
        // The engine gets the address of a fixture member. prototype is declared before state, so
        // state is destroyed first and the pointer stays valid for its whole life.
        state->SetPrototype(&prototype);
        // Without this flag a step leaves SDL's queue unread, and the event tests would see
        // nothing.
        state->WindowReady = true;
    }
    void Push(std::initializer_list<SDL_Event> events) {
        // Each event is copied because SDL_PushEvent takes a non-const pointer. It returns 1 when
        // the event was queued, 0 when it was filtered out and a negative value on error.
        for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Runs one step with standard output captured.
    std::string Step() {
        oxu::test::StdoutCapture capture;
        state->Frame();
        // C output is buffered: without the flush, text printed by the step could still sit in the
        // buffer when the capture stops and be missing from the result.
        std::fflush(stdout);
        return capture.Stop();
    }
    RecordingPrototype prototype;
    std::unique_ptr<Data_Interface> state;
};

TEST(DataInterface, ConstructionSetsTheStatedInitialValues) {
    Data_Interface state;
    for (Part* part : state.Parts) EXPECT_EQ(part, nullptr);
    EXPECT_EQ(state.DeltaTime, 123.0f);
    EXPECT_EQ(state.Width, 0.0f);
    EXPECT_EQ(state.Audio, nullptr);
    EXPECT_EQ(state.Renderer, nullptr);
    EXPECT_EQ(state.Prototype, nullptr);
    EXPECT_EQ(state.ProgressCallback, nullptr);
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_FALSE(state.Quit);
    for (const auto& key : state.Keys) EXPECT_FALSE(key);
    for (int i = 0; i < 16; ++i) {
        // In a 4x4 matrix the diagonal elements are 0, 5, 10 and 15, the multiples of 5, so this
        // expects the identity.
        EXPECT_EQ(state.ControllerPose.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
        EXPECT_EQ(state.MVP[i], 0.0f);
        EXPECT_EQ(state.Aux[i], 0.0f);
    }
    EXPECT_EQ(state.RenderEvents.Size(), 0u);
}

// One unit is 100 pixels and y is turned over, because window rows count downwards. For (1280,
// 720) that gives (1280 - 500) / 100 = 7.8 and (500 - 720) / 100 = -2.2.
TEST(DataInterface, CursorMapsAroundPixel500) {
    struct Case {
        int x, y;
        float mouseX, mouseY;
    } cases[] = {{500, 500, 0, 0}, {0, 0, -5, 5}, {1280, 720, 7.8f, -2.2f}, {501, 499, 0.01f, 0.01f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Data_Interface::CursorToMouseX(c.x), c.mouseX, 1e-5) << c.x;
        EXPECT_NEAR(Data_Interface::CursorToMouseY(c.y), c.mouseY, 1e-5) << c.y;
    }
}

// In SDL's mask left is 1, middle 2, right 4 and the first extra button 8. The mask is compared as
// a whole, not bit by bit: 5 means both buttons, while 3, 7 and 9 contain the left bit and still
// report nothing.
TEST(DataInterface, ButtonsFollowTheExactMask) {
    struct Case {
        uint32_t mask;
        bool left, right;
    } cases[] = {{0, false, false}, {1, true, false}, {4, false, true}, {5, true, true},
                 {2, false, false}, {3, false, false}, {7, false, false}, {9, false, false}};
    for (const Case& c : cases) {
        // Both flags start as the opposite of the expected result, so a function that skipped
        // writing one of them would fail.
        bool left = !c.left, right = !c.right;
        Data_Interface::ButtonsFromMask(c.mask, &left, &right);
        EXPECT_EQ(left, c.left) << c.mask;
        EXPECT_EQ(right, c.right) << c.mask;
    }
}

TEST_F(EngineStepTest, StepCountsReadsTheCursorAndCallsThePrototype) {
    // Set beforehand so that the step has something to clear; a flag that was already false would
    // prove nothing.
    state->LeftButton = true;
    Step();
    Step();
    EXPECT_EQ(state->FrameCount, 2);
    EXPECT_EQ(prototype.frames, 2);
    EXPECT_EQ(prototype.framed, state.get());
    // The cursor reads as pixel (0, 0), which maps to (-5, 5). Both pairs of mouse fields must
    // receive it.
    EXPECT_FLOAT_EQ(state->MouseX, -5.0f);
    EXPECT_FLOAT_EQ(state->MouseY, 5.0f);
    EXPECT_FLOAT_EQ(state->MouseX2, -5.0f);
    EXPECT_FLOAT_EQ(state->MouseY2, 5.0f);
    EXPECT_FALSE(state->LeftButton) << "no button is down";
    EXPECT_FALSE(state->Quit);
}

// While the render thread is still creating its window, the main loop keeps stepping and calling the
// prototype but reads nothing of SDL: the events wait for the first step after the window is ready.
TEST_F(EngineStepTest, NothingIsReadFromSdlBeforeTheWindowIsReady) {
    state->WindowReady = false;
    Push({KeyEvent(SDL_KEYDOWN, 44)});
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(state->FrameCount, 1);
    EXPECT_EQ(prototype.frames, 1);
    EXPECT_FALSE(state->Keys[44]);
    // Peeking with a null buffer counts the waiting events without removing them, so 1 means that
    // the key press is still queued.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 1);

    state->WindowReady = true;
    EXPECT_EQ(Step(), "vkey : 44\n");
    EXPECT_TRUE(state->Keys[44]);
}

// Measures the calling thread's own processor time. Other threads of the process do not add to it,
// and time spent sleeping does not count.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// An idle main loop must leave the cores to the renderer: steps without events wait instead of
// spinning, so they cost a small part of the time they take.
TEST_F(EngineStepTest, IdleStepsYieldTheirCore) {
    // The wall clock is started before and read after the processor clock, so its span encloses
    // the other and the comparison cannot be tipped by the order of the readings.
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    // Calls Frame directly, since Step would add the cost of redirecting the output to every pass.
    for (int i = 0; i < 50; ++i) state->Frame();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // 50 steps waiting 2 ms each take 100 ms; the factor 0.9 accepts 90 ms, to allow for timer
    // rounding.
    EXPECT_GE(wall, 50 * 0.002 * 0.9);
    EXPECT_LT(cpu, wall * 0.5) << "cpu " << cpu << " s of " << wall << " s";
    EXPECT_EQ(prototype.frames, 50);
}

TEST_F(EngineStepTest, KeyTableFollowsPressesAndReleases) {
    // Three events in one step, handled in order. A press prints its scancode and a release prints
    // nothing, so key 44 appears in the output although it ends up released.
    Push({KeyEvent(SDL_KEYDOWN, 44), KeyEvent(SDL_KEYUP, 44), KeyEvent(SDL_KEYDOWN, 30)});
    EXPECT_EQ(Step(), "vkey : 44\nvkey : 30\n");
    EXPECT_FALSE(state->Keys[44]) << "pressed and released in one step";
    EXPECT_TRUE(state->Keys[30]);
    Step();
    EXPECT_TRUE(state->Keys[30]) << "stays down until released or consumed";
    Push({KeyEvent(SDL_KEYDOWN, 30)});
    EXPECT_EQ(Step(), "vkey : 30\n") << "auto-repeat prints again";
    EXPECT_FALSE(state->Quit);
}

TEST_F(EngineStepTest, ScancodesOutsideTheTableArePrintedOnly) {
    // The scancode has no entry in Keys, so neither the press nor the release may write to the
    // table; the press is still printed.
    Push({KeyEvent(SDL_KEYDOWN, 300), KeyEvent(SDL_KEYUP, 300)});
    EXPECT_EQ(Step(), "vkey : 300\n");
    for (const auto& key : state->Keys) EXPECT_FALSE(key);
}

TEST_F(EngineStepTest, EscapeAmongOtherKeysQuits) {
    // 41 is SDL's scancode for Escape. Neither the later press of 4 nor the release of 41 in the
    // same step may cancel the quit, and the events after Escape are still processed.
    Push({KeyEvent(SDL_KEYDOWN, 41), KeyEvent(SDL_KEYDOWN, 4), KeyEvent(SDL_KEYUP, 41)});
    EXPECT_EQ(Step(), "vkey : 41\nvkey : 4\n");
    EXPECT_TRUE(state->Quit);
    EXPECT_TRUE(state->Keys[4]);
}

TEST_F(EngineStepTest, ClosingTheWindowQuits) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push({KeyEvent(SDL_KEYDOWN, 4)});
    Step();
    EXPECT_FALSE(state->Quit);
    Push({quit});
    Step();
    EXPECT_TRUE(state->Quit);
    EXPECT_TRUE(state->Keys[4]) << "the key table is left as it was";
}

TEST_F(EngineStepTest, WheelCountsOnlySingleNotches) {
    // Events of more than one notch are ignored altogether, not counted as several.
    Push({WheelEvent(2), WheelEvent(-3)});
    Step();
    EXPECT_EQ(state->Wheel, 0.0f);
    EXPECT_EQ(state->WheelNotches, 0);
    // The notches add up with their sign: 1 + 1 - 1 + 1 = 2. Wheel moves by 0.2 for each, which
    // gives 0.4.
    Push({WheelEvent(1), WheelEvent(1), WheelEvent(-1), WheelEvent(1)});
    Step();
    EXPECT_NEAR(state->Wheel, 0.4f, 1e-6);
    EXPECT_EQ(state->WheelNotches, 2);
}

TEST_F(EngineStepTest, PrototypeQuitRequestEndsTheLoop) {
    // The flag belongs to the prototype; the engine picks it up during its step and sets its own
    // Quit.
    prototype.quitRequest = true;
    Step();
    EXPECT_TRUE(state->Quit);
}

TEST_F(EngineStepTest, KeyWindowAndQuitEventsReachTheRenderThreadInOrder) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Five events go in, but the mouse motion and the wheel are not passed on. The render queue
    // must hold the key press, the release and the quit, in that order, and then be empty.
    Push({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c), motion, WheelEvent(1),
          KeyEvent(SDL_KEYUP, SDL_SCANCODE_C, SDLK_c), quit});
    Step();
    SDL_Event event;
    ASSERT_TRUE(state->RenderEvents.Pop(&event));
    EXPECT_EQ(event.type, static_cast<uint32_t>(SDL_KEYDOWN));
    EXPECT_EQ(event.key.keysym.sym, SDLK_c);
    ASSERT_TRUE(state->RenderEvents.Pop(&event));
    EXPECT_EQ(event.type, static_cast<uint32_t>(SDL_KEYUP));
    ASSERT_TRUE(state->RenderEvents.Pop(&event));
    EXPECT_EQ(event.type, static_cast<uint32_t>(SDL_QUIT));
    EXPECT_FALSE(state->RenderEvents.Pop(&event));
    EXPECT_FALSE(state->Keys[SDL_SCANCODE_C]);
    EXPECT_EQ(state->WheelNotches, 1) << "the main thread still sees every event";
    EXPECT_TRUE(state->Quit);
}

TEST(RenderEventQueue, AFullQueueDropsTheOldestEvents) {
    RenderEventQueue queue;
    const int pushed = static_cast<int>(RenderEventQueue::kCapacity) + 10;
    // The scancode carries the running number modulo 200, which tells which events survived. With
    // ten pushes too many, events 0 to 9 are lost and the first one popped is number 10.
    for (int i = 0; i < pushed; ++i) queue.Push(KeyEvent(SDL_KEYDOWN, i % 200));
    EXPECT_EQ(queue.Size(), RenderEventQueue::kCapacity);
    EXPECT_EQ(queue.Dropped(), 10u);
    SDL_Event event;
    ASSERT_TRUE(queue.Pop(&event));
    EXPECT_EQ(event.key.keysym.scancode, 10);
    int last = -1;
    while (queue.Pop(&event)) last = event.key.keysym.scancode;
    // The newest event must still be there: a full queue gives up old events and never refuses a
    // new one.
    EXPECT_EQ(last, (pushed - 1) % 200);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(DataInterface, InitClearsQuitAndStartsThePrototype) {
    Data_Interface state;
    RecordingPrototype prototype;
    state.SetPrototype(&prototype);
    // Quit is raised first so that clearing it can be observed.
    state.Quit = true;
    state.Init();
    EXPECT_FALSE(state.Quit);
    EXPECT_EQ(prototype.initialised, &state);
}

TEST(DataInterfaceDeathTest, InitWithoutPrototypeSaysSoAndExitsWithCodeOne) {
    // This style runs the test binary again for the child instead of just forking, so threads
    // already started in this process cannot upset it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's standard output goes to its standard error, which the death test matches; its
    // input is empty, so the wait for a character ends at once.
    EXPECT_EXIT(
        {
            if (!std::freopen("/dev/null", "r", stdin)) std::abort();
            if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) std::abort();
            Data_Interface state;
            state.Init();
        },
        ::testing::ExitedWithCode(1), "PROTOTYPE NOT SET!!\n$");
}

// The tolerance grows with the expected value: 1e-5 around 0, but 1.1e-4 around 10. A fixed one
// would be too strict for large elements in single precision.
void ExpectMatrixNear(const float* actual, const float* expected, const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << what << "[" << i << "]";
}

// What the matrix-stack form of the camera set-up reads back.
void GluMatrices(float fov, float aspect, const TVector& eye, const TVector& target, const TVector& up,
                 float* projection, float* product, float* view) {
    // Each texture unit has its own texture matrix stack, so the unit must be chosen before the
    // push. The push and the final pop keep the caller's matrix.
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fov, aspect, 0.01, 250);
    glGetFloatv(GL_TEXTURE_MATRIX, projection);
    // gluLookAt multiplies onto the current matrix, so this yields projection times view. The view
    // alone needs a fresh identity below.
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    glGetFloatv(GL_TEXTURE_MATRIX, product);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    glGetFloatv(GL_TEXTURE_MATRIX, view);
    glPopMatrix();
}

class CameraTest : public oxu::test::GLTest {};

TEST_F(CameraTest, SetCameraMatchesGluAndLeavesTheTextureStackSelected) {
    struct Case {
        TVector eye, target, up;
        float fov, width, height;
    } cases[] = {
        {{0, 0, 6.6f}, {0, 0, 0}, {0, 1, 0}, 70, 1280, 720},
        {{3, -2, 5}, {0.5f, 1, -4}, {0, 1, 0}, 45, 1920, 1080},
        {{-10, 4, 0.1f}, {2, 0, 1}, {0.2f, 1, 0.1f}, 100, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        Data_Interface state;
        state.Width = c.width;
        state.Height = c.height;
        // Selects a different unit and matrix mode on purpose, so the next two checks can show
        // that SetCamera changed them. They must come before GluMatrices, which selects the same
        // unit and mode itself.
        glActiveTexture(GL_TEXTURE3);
        glMatrixMode(GL_MODELVIEW);
        state.SetCamera(c.eye, c.target, c.up, c.fov);
        EXPECT_EQ(oxu::test::GetInteger(GL_MATRIX_MODE), GL_TEXTURE);
        EXPECT_EQ(oxu::test::GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        float projection[16], product[16], view[16];
        GluMatrices(c.fov, c.width / c.height, c.eye, c.target, c.up, projection, product, view);
        ExpectMatrixNear(state.Projection, projection, "Projection");
        ExpectMatrixNear(state.MVP, product, "MVP");
        ExpectMatrixNear(state.View, view, "View");
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(CameraTest, ViewOfTheShowCameraTranslatesByMinusEye) {
    Data_Interface state;
    state.Width = 1280;
    state.Height = 720;
    float other[16];
    state.SetCameraInto({0, 0, 6.6f}, {0, 0, 0}, {0, 1, 0}, 70, other);
    // Written column by column, so the translation sits in elements 12 to 14, and an eye at z =
    // 6.6 gives -6.6 in element 14.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -6.6f, 1};
    ExpectMatrixNear(state.View, expected, "View");
    for (float value : state.MVP) EXPECT_EQ(value, 0.0f) << "SetCameraInto writes its own output";
    float product[16];
    // Projection and View are still filled in the engine object; the caller's array must equal
    // their product, taken in this order.
    Data_Interface::MultiplyColumnMajor(state.Projection, state.View, product);
    ExpectMatrixNear(other, product, "out");
}

TEST_F(CameraTest, TheTextureMatrixItselfIsLeftAlone) {
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Leaves a recognisable matrix, with 1, 2, 3 in elements 12 to 14. SetCamera ends with the
    // texture stack selected but must not leave its own result there.
    glTranslatef(1, 2, 3);
    Data_Interface state;
    state.Width = 100;
    state.Height = 100;
    state.SetCamera({0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 60);
    float texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_EQ(texture[12], 1.0f);
    EXPECT_EQ(texture[14], 3.0f);
    // The GL context may serve later tests, so the matrix goes back to identity.
    glLoadIdentity();
}

TEST_F(CameraTest, EyeAndTargetGoIntoTheRenderersHeadRecord) {
    auto renderer = std::make_unique<VREngine2>();
    Data_Interface state;
    state.Width = 1280;
    state.Height = 720;
    // The engine stores a plain pointer; the renderer stays owned by the test and is declared
    // first, so it outlives state.
    state.Renderer = renderer.get();
    state.SetCamera({1, 2, 3}, {4, 5, 6}, {0, 1, 0}, 70);
    EXPECT_EQ(renderer->head.position[0], 1.0f);
    EXPECT_EQ(renderer->head.position[2], 3.0f);
    // The head record takes the target point itself, not a direction: forward becomes (4, 5, 6),
    // not target minus eye, which would be (3, 3, 3).
    EXPECT_EQ(renderer->head.forward[0], 4.0f);
    EXPECT_EQ(renderer->head.forward[2], 6.0f);
}

}  // namespace
