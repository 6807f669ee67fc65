// The renderer's CPU side: target sizes, eye matrices without a headset, the render thread's share
// of the input, the console helpers and the start-up object's status line.
#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/VREngine2.h"

namespace {

// Exercises the renderer on objects that have neither window nor headset, so the results come from
// plain arithmetic and stored state. The tests share the global `engine`: the polling fixture
// empties its event queue first, and the tests that change its values for the text checks set them
// again at the end. Matrix4 is read column by column, with the translation in elements 12 to 14,
// whereas TMat4 holds it in 3, 7 and 11.
struct SizeCase {
  uint32_t w, h;
  int largeW, largeH, quarterW, quarterH;
};

// GoogleTest finds this by argument-dependent lookup and prints it in failure messages in place of
// the struct's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class TargetSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Odd sides show the cut: 1281 * 1.5 = 1921.5 gives 1921, and 1281 >> 2 gives 320. A side below 4
// has a quarter of 0, as the 3 x 2 case shows.
TEST_P(TargetSizeTest, LargeIsOneAndAHalfCutTowardZeroQuarterIsShiftedByTwo) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(VREngine2::LargeSide(c.w), c.largeW);
  EXPECT_EQ(VREngine2::LargeSide(c.h), c.largeH);
  EXPECT_EQ(VREngine2::QuarterSide(c.w), c.quarterW);
  EXPECT_EQ(VREngine2::QuarterSide(c.h), c.quarterH);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TargetSizeTest,
                         ::testing::Values(SizeCase{1280, 720, 1920, 1080, 320, 180},
                                           SizeCase{1920, 1080, 2880, 1620, 480, 270},
                                           SizeCase{1281, 721, 1921, 1081, 320, 180},
                                           SizeCase{3, 2, 4, 3, 0, 0}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           // Test names may hold letters and digits but no blanks or punctuation,
                           // which a form like 1280x720 satisfies.
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Taking the array by reference to exactly 16 floats makes a table of another length a compile
// error.
void ExpectMatrix(const Matrix4& m, const float (&expected)[16]) {
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << "element " << i;
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kTranslation123[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};

Vector3 Position(float x, float y, float z) {
  Vector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// A fresh renderer's head pose, eye and projection matrices are identities, so the product leaves
// just the offset, the same for both eyes.
TEST(EyeMatrices, WithoutHeadsetReduceToTheOffsetTranslation) {
  VREngine2 renderer;
  for (int eye : {0, 1}) {
    SCOPED_TRACE(eye);
    ExpectMatrix(renderer.EyeViewProjection(eye, Position(1, 2, 3)), kTranslation123);
    ExpectMatrix(renderer.EyeViewAt(eye, Position(1, 2, 3)), kTranslation123);
    ExpectMatrix(renderer.EyeView(eye), kIdentity);
    ExpectMatrix(renderer.EyeProjection(eye), kIdentity);
  }
}

// Eyes are numbered 0 and 1. For other numbers even the offset is dropped, so a wrong index gives
// an identity rather than a read outside the stored matrices.
TEST(EyeMatrices, AnyOtherEyeGivesTheIdentity) {
  VREngine2 renderer;
  for (int eye : {2, -1}) {
    SCOPED_TRACE(eye);
    ExpectMatrix(renderer.EyeViewProjection(eye, Position(1, 2, 3)), kIdentity);
    ExpectMatrix(renderer.EyeViewAt(eye, Position(1, 2, 3)), kIdentity);
    ExpectMatrix(renderer.EyeView(eye), kIdentity);
    ExpectMatrix(renderer.EyeProjection(eye), kIdentity);
  }
}

TEST(EyeMatrices, ProductAppliesTheTranslationFirst) {
  VREngine2 renderer;
  // A head pose that scales by 2: translation (1, 2, 3) applied first is scaled with it.
  renderer.hmdPose[0] = 2;
  renderer.hmdPose[5] = 2;
  renderer.hmdPose[10] = 2;
  const Matrix4 view = renderer.EyeViewAt(0, Position(1, 2, 3));
  // Were the translation applied last, it would come out unscaled as 1, 2, 3 instead of 2, 4, 6.
  EXPECT_FLOAT_EQ(view[12], 2);
  EXPECT_FLOAT_EQ(view[13], 4);
  EXPECT_FLOAT_EQ(view[14], 6);
  const Matrix4 right = renderer.EyeViewAt(1, Position(1, 2, 3));
  EXPECT_FLOAT_EQ(right[12], 2);
}

// A placement's scale grows the scene about the tracking space's origin after its offset and turn: a
// scene point p is seen at scale x turn(p + offset), so a statuette moved to the origin stands grown
// there, and the head's own motion is not scaled.
TEST(EyeMatrices, ThePlacementsScaleGrowsTheSceneAfterItsOffsetAndTurn) {
  VREngine2 renderer;
  // The turn of 90 degrees about the vertical axis takes (x, y, z) to (z, y, -x).
  const Matrix4 view = renderer.EyeViewAt(0, Position(1, 2, 3), 90.0f, 10.0f);
  // The point (0, 0, 0) goes to 10 x turn(1, 2, 3) = 10 x (3, 2, -1).
  EXPECT_NEAR(view[12], 30, 1e-4);
  // Compared with a tolerance because the cosine of 90 degrees is not exactly zero in floating
  // point.
  EXPECT_NEAR(view[13], 20, 1e-4);
  EXPECT_NEAR(view[14], -10, 1e-4);
  // Directions are grown tenfold too: x goes to 10 x (0, 0, -1).
  EXPECT_NEAR(view[0], 0, 1e-4);
  EXPECT_NEAR(view[2], -10, 1e-4);
  EXPECT_NEAR(view[5], 10, 1e-4);
  const Matrix4 both = renderer.EyeViewProjection(1, Position(1, 2, 3), 0.0f, 2.0f);
  EXPECT_FLOAT_EQ(both[12], 2);
  EXPECT_FLOAT_EQ(both[13], 4);
  EXPECT_FLOAT_EQ(both[14], 6);
  // The scale must stay out of the last element; a 2 here would cancel it again on the division by
  // w.
  EXPECT_FLOAT_EQ(both[15], 1);
}

// The tilt turns about the level axis through a standing viewer's eyes: the eyes' own point stays,
// and a point straight below them comes up to straight ahead.
TEST(EyeMatrices, ThePlacementsTiltTurnsAboutTheStandingEyes) {
  VREngine2 renderer;
  const Matrix4 view = renderer.EyeViewAt(0, Position(0, 0, 0), 0.0f, 1.0f, 90.0f);
  // Multiplies the column-major matrix by the point with w = 1, so the translation counts.
  const auto apply = [&](float x, float y, float z) {
    return std::array<float, 3>{view[0] * x + view[4] * y + view[8] * z + view[12],
                                view[1] * x + view[5] * y + view[9] * z + view[13],
                                view[2] * x + view[6] * y + view[10] * z + view[14]};
  };
  const auto eyes = apply(0, 1.6f, 0);
  EXPECT_NEAR(eyes[1], 1.6f, 1e-5);
  EXPECT_NEAR(eyes[2], 0, 1e-5);
  // The point lies 1 below the eyes at height 1.6. The tilt takes its offset (0, -1, 0) to (0, 0,
  // -1), and with the eye height added back it lands at (0, 1.6, -1), where -z is ahead.
  const auto below = apply(0, 0.6f, 0);
  EXPECT_NEAR(below[0], 0, 1e-5);
  EXPECT_NEAR(below[1], 1.6f, 1e-5);
  EXPECT_NEAR(below[2], -1, 1e-5);
}

// The tests above and below build renderers freely because construction alone opens nothing.
TEST(RendererConstruction, StartsWithoutHeadsetDevicesOrWindow) {
  VREngine2 renderer;
  EXPECT_TRUE(renderer.devices.empty());
  EXPECT_EQ(renderer.vrSystem, nullptr);
  EXPECT_EQ(renderer.window, nullptr);
  EXPECT_EQ(renderer.overlayProgram, nullptr);
  for (const ControllerState& c : renderer.controllers) {
    EXPECT_EQ(c.toggleCount, 0);
    EXPECT_EQ(c.buttonsPressed, 0u);
    EXPECT_FLOAT_EQ(c.axisTravel[0], 0);
  }
  ExpectMatrix(renderer.head.pose, kIdentity);
  EXPECT_FLOAT_EQ(renderer.head.position[0], 0);
}

TEST(RendererStart, HeadsetStartFailsWithoutRuntime) {
  // Chosen before BInit so that the outcome does not depend on a headset being attached to the
  // machine.
  oxu::SetVRBackend(oxu::VRBackend::None);
  VREngine2 renderer;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(renderer.BInit());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("VREngine2::BInit - VR_Init Failed: Unable to init VR runtime: No headset"),
            std::string::npos)
      << out;
  EXPECT_EQ(renderer.vrSystem, nullptr);
  // The failure must come before a window is made, so nothing is left to close.
  EXPECT_EQ(renderer.window, nullptr);
  EXPECT_FALSE(oxu::VRIsRunning());
}

SDL_Event KeyDown(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  return event;
}

class RendererPollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Events left by an earlier test would otherwise be counted here, since the queue outlives the
    // renderers.
    SDL_Event drained;
    while (engine.RenderEvents.Pop(&drained)) {
    }
  }
};

// The argument changes what the result means. With false it is true even after Escape; with true,
// as in the next test, it tells whether a quit event was seen. Both events are taken off the
// queue, including the one without effect, and a second C switches the toggle back.
TEST_F(RendererPollTest, DesktopPollReturnsTrueAndTogglesOnC) {
  VREngine2 renderer;
  EXPECT_TRUE(renderer.PollInput(false));
  EXPECT_FALSE(renderer.cToggle);
  engine.RenderEvents.Push(KeyDown(SDLK_c));
  engine.RenderEvents.Push(KeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(renderer.PollInput(false));
  EXPECT_TRUE(renderer.cToggle);
  EXPECT_EQ(engine.RenderEvents.Size(), 0u);
  engine.RenderEvents.Push(KeyDown(SDLK_c));
  renderer.PollInput(false);
  EXPECT_FALSE(renderer.cToggle);
  for (const ControllerState& c : renderer.controllers) EXPECT_EQ(c.toggleCount, 0);
}

TEST_F(RendererPollTest, DevicePollReportsQuitEvents) {
  struct Case {
    SDL_Event event;
    bool quit;
  };
  SDL_Event quitEvent{};
  quitEvent.type = SDL_QUIT;
  const Case cases[] = {{KeyDown(SDLK_ESCAPE), true}, {KeyDown(SDLK_q), true}, {quitEvent, true},
                        {KeyDown(SDLK_c), false}, {KeyDown(SDLK_1), false}};
  for (const Case& c : cases) {
    // A new renderer for each event, so that no state carries over from the previous one.
    VREngine2 renderer;
    engine.RenderEvents.Push(c.event);
    EXPECT_EQ(renderer.PollInput(true), c.quit) << "event type " << c.event.type;
  }
}

TEST(LogPrintf, PrintsLongMessagesWholeUpToTheBuffer) {
  VREngine2 renderer;
  // 2047 characters and the closing zero make 2048 bytes. The 3000-character text further down is
  // cut to its first 2047 instead of running over.
  const std::string fits(2047, 'a');
  testing::internal::CaptureStdout();
  const int printed = renderer.LogPrintf("%s", fits.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), fits);
  EXPECT_EQ(printed, 2047);
  const std::string tooLong(3000, 'b');
  testing::internal::CaptureStdout();
  renderer.LogPrintf("%s", tooLong.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(2047, 'b'));
}

TEST(StatusLine, FormatsAnInfiniteRateAndLongTextsWhole) {
  Entrypoint entry;
  entry.engine = &engine;
  // Dividing by a step of zero gives infinity in floating point, and the line must show that as
  // text.
  engine.DeltaTime = 0.0f;
  engine.Aux[0] = 0.0f;
  const std::string zeroStep = entry.StatusLine();
  EXPECT_NE(zeroStep.find("FPS: inf"), std::string::npos) << zeroStep;
  EXPECT_EQ(zeroStep.rfind("ttime: 0.000", 0), 0u) << zeroStep;
  engine.Aux[0] = 1e30f;
  // In fixed notation 1e300 has 301 digits before the point, which shows whether a long line is
  // kept whole.
  entry.time = 1e300;
  const std::string large = entry.StatusLine();
  EXPECT_GT(large.size(), 200u);
  EXPECT_NE(large.find("Accum: "), std::string::npos);
  // The line ends in a decimal digit, so a cut at its end would be likely to show here.
  EXPECT_EQ(large.back(), '0');
  engine.Aux[0] = 0.0f;
  engine.DeltaTime = 123.0f;
}

}  // namespace

namespace {

TEST(Overlay, LinesShowTheEngineValuesInOrder) {
  VREngine2 renderer;
  engine.DeltaTime = 0.0f;
  engine.Toggle = -3;
  // The nearest float lies slightly above 12.345, so two decimals give 12.35.
  engine.Aux[0] = 12.345f;
  engine.Aux[1] = -1.0f;
  engine.AxisX = 0.5f;
  const std::array<std::string, 9> lines = renderer.OverlayTexts(engine);
  EXPECT_EQ(lines[0], "ttime: 0.00");
  EXPECT_EQ(lines[3], "Fps: inf");
  EXPECT_EQ(lines[4], "Aux[0]: 12.35");
  EXPECT_EQ(lines[5], "Aux[1]: -1.00");
  EXPECT_EQ(lines[6], "Axis X: 0.50");
  EXPECT_EQ(lines[7], "Axis Y: 0.00");
  EXPECT_EQ(lines[8], "Toggle: -3");
  EXPECT_EQ(lines[1].rfind("X: ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("Y: ", 0), 0u);
  // Puts values back into the shared engine for the tests that follow.
  engine.DeltaTime = 123.0f;
  engine.Toggle = 0;
  engine.Aux[0] = engine.Aux[1] = 0.0f;
  engine.AxisX = 0.0f;
}

TEST(Overlay, WithoutHeadsetLinesStackUpwardFromTheOriginAtAPitchOf0011) {
  for (int line = 1; line <= 9; ++line) {
    // Lines count from 1, so the first sits one pitch above the origin and the ninth at 0.099. The
    // same 0.011 is the scale of the text.
    const TMat4 m = VREngine2::OverlayLineMatrix(TMat4(), line);
    // Row-major: the translation is in elements 3, 7, 11.
    EXPECT_FLOAT_EQ(m.m[0], 0.011f);
    EXPECT_FLOAT_EQ(m.m[5], 0.011f);
    EXPECT_FLOAT_EQ(m.m[3], 0.0f);
    EXPECT_FLOAT_EQ(m.m[7], 0.011f * line);
    EXPECT_FLOAT_EQ(m.m[11], 0.0f);
  }
  // A controller pose moves the whole stack.
  const TMat4 moved = VREngine2::OverlayLineMatrix(TMat4::Translate(TVec3(1, 2, 3)), 2);
  EXPECT_FLOAT_EQ(moved.m[3], 1.0f);
  // The pose's own height is not shrunk by the text scale: 2 + 2 * 0.011 = 2.022.
  EXPECT_FLOAT_EQ(moved.m[7], 2.022f);
  EXPECT_FLOAT_EQ(moved.m[11], 3.0f);
}

}  // namespace
