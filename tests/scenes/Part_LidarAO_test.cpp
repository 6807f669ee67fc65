// The lidar ambient-occlusion scene's pure rules at the times its script changes (camera shots, up
// vector, shake scale, clock, compute windows), the flow encoding, the flow image's upload on the GL
// context for widths whose rows are not a multiple of 4 bytes, a two-eye frame in which each eye's
// flow copy and second pass read that eye's own first-pass picture, two two-eye frames in which
// each eye's flow runs from its own picture of the frame before, and the second pass's smear along a
// picture's motion in each of the four directions on the screen.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "scenes/Part_LidarAO.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using Scene = Part_LidarAO;

void ExpectNear(const TVector& a, const TVector& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(LidarAOCamera, AtSeventeenTheFlightGoesOnWithTheUpVectorAlreadyUpright) {
  const Scene::CameraPose before = Scene::CameraAt(16.99f, 0.0f);
  const Scene::CameraPose at = Scene::CameraAt(17.0f, 0.0f);
  ExpectNear(before.up, TVector(0.2f, 1, 0), 0);
  ExpectNear(at.up, TVector(0, 1, 0), 0);
  // Still the spline flight: its low target and its eased-down height (the ease is over at 10 s).
  EXPECT_FLOAT_EQ(at.target.y, 0.0028f);
  EXPECT_NEAR(at.eye.y, 0.006f, 1e-7);
  EXPECT_LT(std::fabs(at.eye.x - before.eye.x), 1e-4f);
}

TEST(LidarAOCamera, TheShotsTakeOverInTheirWindows) {
  struct Case {
    float t, wheel;
    TVector eye, target;
  } cases[] = {
      // First tracking shot, a share 0.575 of the way from A to B, looking across the track.
      {17.5f, 0.0f, {0.031f - 0.0444f * 0.575f, 0.009f, -0.0253f + 0.0481f * 0.575f}, {0, -0.005f, 0}},
      // Second one, on its own track, its height lifted by the wheel.
      {24.0f, 0.5f, {-0.00104f - 0.0444f * 0.64f, 0.0091f, -0.0253f + 0.0481f * 0.64f}, {0, -0.0036f, 0}},
      {27.0f, 0.0f, {-0.0036f + 0.018f * std::sin(-3.7f), 0.015f, 0.0037f + 0.018f * std::cos(-3.7f) + 0.003f},
       {-0.0036f, -0.0018f, 0.0037f}},
      {44.0f, 0.0f, {-0.0002f, 0.015f, 0.0217f}, {-0.0002f, 0.0f, 0.0037f}},
      {48.0f, 0.0f, {0.036f * std::sin(1.2f) + 0.0001f, -0.0037f + 0.0011f, 0.036f * std::cos(1.2f) + 0.0037f},
       {0.0001f, -0.0037f + 0.01f, 0.0037f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Scene::CameraPose pose = Scene::CameraAt(c.t, c.wheel);
    EXPECT_NEAR(pose.eye.x, c.eye.x, 1e-6);
    EXPECT_NEAR(pose.eye.y, c.eye.y, 1e-6);
    EXPECT_NEAR(pose.eye.z, c.eye.z, 1e-6);
    if (c.target.x != 0) {
      EXPECT_NEAR(pose.target.x, c.target.x, 1e-6);
    }
    EXPECT_NEAR(pose.target.y, c.target.y, 1e-6);
    if (c.target.z != 0) {
      EXPECT_NEAR(pose.target.z, c.target.z, 1e-6);
    }
    // The tracking shots look 0.02 across their track: the target is that far from the eye on the flat.
    if (c.t < 27.0f) {
      EXPECT_NEAR(std::hypot(pose.target.x - pose.eye.x, pose.target.z - pose.eye.z), 0.02, 1e-6);
    }
  }
  // The two shots look to opposite sides of their (parallel) tracks.
  const Scene::CameraPose first = Scene::CameraAt(17.5f, 0), second = Scene::CameraAt(22.5f, 0);
  EXPECT_LT((first.target.x - first.eye.x) * (second.target.x - second.eye.x), 0.0f);
}

TEST(LidarAOCamera, ThePullBackJumpsTowardsItsTargetOnlyFromFiftyToFiftyOneAndAHalf) {
  for (float t : {49.99f, 50.0f, 51.0f, 51.5f}) {
    SCOPED_TRACE(t);
    const float reach = 0.036f * (1.0f + 0.02f * (t - 48.0f));
    const float y = -0.00025f * (t - 44.0f) - 0.0027f;
    TVector eye(reach * std::sin(1.2f) + 0.0001f, y + 0.0011f, reach * std::cos(1.2f) + 0.0037f);
    const TVector target(0.0001f, y + 0.01f, 0.0037f);
    if (t >= 50.0f && t < 51.5f) eye = eye + (target - eye) * 0.5f + TVector(-0.01f, 0.0198f, 0.0038f);
    const Scene::CameraPose pose = Scene::CameraAt(t, 0.0f);
    ExpectNear(pose.eye, eye, 1e-6f);
    ExpectNear(pose.target, target, 1e-6f);
  }
}

TEST(LidarAOShake, StaysSmallBeforeSeventeenAndEasesUpAroundThirtySeven) {
  EXPECT_FLOAT_EQ(Scene::ShakeScale(0.0f), static_cast<float>(0.7 * 1.6965000000000004e-07));
  EXPECT_FLOAT_EQ(Scene::ShakeScale(16.99f), Scene::ShakeScale(0.0f));
  EXPECT_FLOAT_EQ(Scene::ShakeScale(17.0f), static_cast<float>(0.7 * 6.786000000000002e-07));
  EXPECT_FLOAT_EQ(Scene::ShakeScale(37.0f), static_cast<float>(0.7 * 6.786000000000002e-07));
  const float full = static_cast<float>(0.7 * (0.35 * 0.01 * 0.00033930000000000006 + 6.786000000000002e-07));
  EXPECT_FLOAT_EQ(Scene::ShakeScale(39.0f), full);
  EXPECT_FLOAT_EQ(Scene::ShakeScale(80.0f), full);
  EXPECT_LT(Scene::ShakeScale(38.0f), full);
  EXPECT_GT(Scene::ShakeScale(38.0f), Scene::ShakeScale(37.0f));
}

TEST(LidarAOClock, RunsFasterBelowFifteenSecondsAndTheComputeRunsInItsTwoWindows) {
  EXPECT_FLOAT_EQ(Scene::ClockStep(0.0f, 0.1f), 0.12f);
  EXPECT_FLOAT_EQ(Scene::ClockStep(14.99f, 0.1f), 0.12f);
  EXPECT_FLOAT_EQ(Scene::ClockStep(15.0f, 0.1f), 0.1f);
  struct Case {
    float t;
    bool runs;
  } cases[] = {{0.0f, true}, {0.59f, true}, {0.6f, false}, {10.0f, false}, {31.0f, false}, {31.01f, true}, {90.0f, true}};
  for (const Case& c : cases) EXPECT_EQ(Scene::RunsParticles(c.t), c.runs) << c.t;
}

TEST(LidarAOFlow, EncodesTwoPixelsAStepAroundTheMiddleAndClampsTheRest) {
  struct Case {
    float fx, fy;
    uint8_t red, green;
  } cases[] = {{0, 0, 128, 128},     {10, -10, 148, 108},   {0.4f, -0.4f, 128, 127},
               {63.5f, -64, 255, 0}, {1000, -1000, 255, 0}, {std::numeric_limits<float>::quiet_NaN(), 3, 128, 134}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fy);
    uint8_t out[3] = {1, 1, 1};
    Scene::EncodeFlow(c.fx, c.fy, out);
    EXPECT_EQ(out[0], c.red);
    EXPECT_EQ(out[1], c.green);
    EXPECT_EQ(out[2], 0);
  }
}

class LidarAOFlowUploadGL : public oxu::test::GLTest {};

TEST_F(LidarAOFlowUploadGL, EveryRowArrivesWhole) {
  // The quarter sizes of 1280 x 720, 318 x 180 and 82 x 46 targets: rows of 960, 237 and 60 bytes.
  const int widths[] = {320, 79, 20, 5};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  for (int width : widths) {
    SCOPED_TRACE(width);
    const int height = 3;
    cv::Mat image(height, width, CV_8UC3);
    for (int k = 0; k < width * height * 3; ++k) image.data[k] = static_cast<uint8_t>(k * 7 + 3);
    Scene::UploadFlowImage(texture, image);
    std::vector<uint8_t> back(static_cast<size_t>(width) * height * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), image.data));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
  }
  glDeleteTextures(1, &texture);
  EXPECT_NO_GL_ERROR();
}

// The first post pass fills the eye's picture with the colour "Fill" (set by the test before each
// eye); the second pass shows its "Texture1" as it is.
constexpr char kQuadVertex[] = R"(#version 330 compatibility
out vec2 vUV;
void main() {
    vUV = gl_MultiTexCoord0.xy;
    gl_Position = gl_Vertex;
})";
constexpr char kFillFragment[] = R"(#version 330 compatibility
uniform vec4 Fill;
void main() { gl_FragData[0] = Fill; })";
// A smooth grey pattern moved Shift pixels to the right.
constexpr char kPatternFragment[] = R"(#version 330 compatibility
uniform float Shift;
void main() {
    vec2 p = gl_FragCoord.xy;
    float v = 0.5 + 0.4 * sin(6.2831853 * (p.x - Shift) / 64.0) * sin(6.2831853 * p.y / 64.0);
    gl_FragData[0] = vec4(v, v, v, 1.0);
})";
// A white square 32 pixels wide centred on Centre (window pixels, row 0 at the bottom), on black.
constexpr char kSquareFragment[] = R"(#version 330 compatibility
uniform vec2 Centre;
void main() {
    float v = all(lessThan(abs(gl_FragCoord.xy - Centre), vec2(16.0))) ? 1.0 : 0.0;
    gl_FragData[0] = vec4(v, v, v, 1.0);
})";
constexpr char kShowFragment[] = R"(#version 330 compatibility
in vec2 vUV;
uniform sampler2D Texture1;
void main() { gl_FragData[0] = texture(Texture1, vUV); })";

class LidarAOEyesGL : public oxu::test::GLTest {
 protected:
  // Quarter-size copies of 32 x 32 pixels, enough for the flow to see a pattern move.
  static constexpr int kSide = 128;
  void SetUp() override {
    GLTest::SetUp();
    setenv("OXU_WINDOWS", "headless", 1);
    renderer.renderWidth = renderer.renderHeight = kSide;
    for (int slot : {VREngine2::kEyeSlotLeft, VREngine2::kEyeSlotRight})
      ASSERT_TRUE(renderer.CreateTarget(kSide, kSide, renderer.targets[slot]));
    engine.Renderer = &renderer;
    engine.Width = engine.Height = kSide;
    oxu::test::StdoutCapture quiet;
    scene.LoadShaders();
    quiet.Stop();
    std::string log;
    scene.postProgram.Program = oxu::test::BuildProgram(kQuadVertex, kFillFragment, &log);
    ASSERT_NE(scene.postProgram.Program, 0u) << log;
    scene.flowPostProgram.Program = oxu::test::BuildProgram(kQuadVertex, kShowFragment, &log);
    ASSERT_NE(scene.flowPostProgram.Program, 0u) << log;
  }
  void TearDown() override {
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLTest::TearDown();
  }
  // One eye of a frame at the scene's clock 1 s, its first pass filled with `fill`.
  void RenderEye(int eye, const float fill[4]) {
    glUseProgram(scene.postProgram.Program);
    glUniform4fv(glGetUniformLocation(scene.postProgram.Program, "Fill"), 1, fill);
    glUseProgram(0);
    engine.Eye = eye;
    scene.time = 1.0f;
    scene.Render(&engine);
  }
  // The mean flow (x, y) in quarter-size pixels of the eye drawn last, away from the copy's border.
  cv::Vec2f MeanFlow() const {
    const int margin = 4;
    const cv::Mat inner = scene.flowField(cv::Rect(margin, margin, scene.flowField.cols - 2 * margin,
                                                   scene.flowField.rows - 2 * margin));
    const cv::Scalar mean = cv::mean(inner);
    return cv::Vec2f(static_cast<float>(mean[0]), static_cast<float>(mean[1]));
  }
  std::vector<uint8_t> Picture(int slot) {
    return oxu::test::ReadTextureRGBA(renderer.targets[slot].framebuffer.SpareTexture);
  }

  VREngine2 renderer;
  Data_Interface engine;
  Part_LidarAO scene;
};

// A frame of two eyes whose first passes give red on the left and green on the right: the right
// eye's quarter-size copy (the flow's input) and its finished picture are green, the left eye's red.
TEST_F(LidarAOEyesGL, EachEyesFlowAndSecondPassReadItsOwnPicture) {
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  struct Eye {
    int eye;
    const float* fill;
    int slot;
  } eyes[] = {{0, red, VREngine2::kEyeSlotLeft}, {1, green, VREngine2::kEyeSlotRight}};
  for (const Eye& e : eyes) {
    SCOPED_TRACE(e.eye);
    RenderEye(e.eye, e.fill);
    ASSERT_FALSE(scene.readBack.empty());
    const size_t copied = static_cast<size_t>(kSide / 4) * (kSide / 4);
    for (size_t i = 0; i < copied; ++i) {
      ASSERT_EQ(scene.readBack[4 * i], static_cast<int>(e.fill[0] * 255)) << "quarter-size copy, pixel " << i;
      ASSERT_EQ(scene.readBack[4 * i + 1], static_cast<int>(e.fill[1] * 255)) << "quarter-size copy, pixel " << i;
    }
    const std::vector<uint8_t> picture = Picture(e.slot);
    for (size_t i = 0; i < picture.size(); i += 4) {
      ASSERT_EQ(picture[i], static_cast<int>(e.fill[0] * 255)) << "finished picture, pixel " << i / 4;
      ASSERT_EQ(picture[i + 1], static_cast<int>(e.fill[1] * 255)) << "finished picture, pixel " << i / 4;
    }
  }
  // The right eye's passes leave the left eye's picture as it was.
  const std::vector<uint8_t> left = Picture(VREngine2::kEyeSlotLeft);
  EXPECT_EQ(left[0], 255);
  EXPECT_EQ(left[1], 0);
  EXPECT_NO_GL_ERROR();
}

// Two frames of two eyes while the camera moves: the picture moves 8 pixels (2 in the quarter-size
// copy) to the right from frame to frame, and the right eye sees it 4 pixels further left than the
// left eye does. Each eye's flow of the second frame is the camera's movement, 2 pixels to the
// right; a right eye whose flow ran from this frame's left picture would see the eyes' parallax
// instead, 1 pixel to the left.
TEST_F(LidarAOEyesGL, EachEyesFlowRunsFromItsOwnPictureOfTheFrameBefore) {
  std::string log;
  scene.postProgram.Program = oxu::test::BuildProgram(kQuadVertex, kPatternFragment, &log);
  ASSERT_NE(scene.postProgram.Program, 0u) << log;
  const GLint shift = glGetUniformLocation(scene.postProgram.Program, "Shift");
  cv::Vec2f flows[2];
  for (int frame = 0; frame < 2; ++frame) {
    for (int eye : {0, 1}) {
      glUseProgram(scene.postProgram.Program);
      glUniform1f(shift, 8.0f * frame - 4.0f * eye);
      glUseProgram(0);
      engine.Eye = eye;
      scene.time = 1.0f + 0.1f * frame;
      scene.Render(&engine);
      flows[eye] = MeanFlow();
    }
  }
  for (int eye : {0, 1}) {
    SCOPED_TRACE(eye);
    EXPECT_NEAR(flows[eye][0], 2.0f, 0.5f);
    EXPECT_NEAR(flows[eye][1], 0.0f, 0.25f);
    EXPECT_EQ(scene.flowFrameCounter[eye], 2);
  }
  EXPECT_NEAR(flows[1][0], flows[0][0], 0.25f);
  EXPECT_NO_GL_ERROR();
}

// The second pass smears the picture along its motion on the screen, whichever way it moves: a white
// square that moves 8 pixels from one frame to the next (2 in the quarter-size copy) spreads into the
// black ahead of it, on the side it moves to, and leaves the side it comes from black, for a move to
// the right or left as for a move down or up.
TEST_F(LidarAOEyesGL, TheSmearFollowsThePicturesMotionOnTheScreen) {
  oxu::test::StdoutCapture quiet;
  scene.flowPostProgram.Load("../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp");
  quiet.Stop();
  ASSERT_NE(scene.flowPostProgram.Program, 0u);
  std::string log;
  scene.postProgram.Program = oxu::test::BuildProgram(kQuadVertex, kSquareFragment, &log);
  ASSERT_NE(scene.postProgram.Program, 0u) << log;
  const GLint centre = glGetUniformLocation(scene.postProgram.Program, "Centre");
  struct Move {
    const char* name;
    int dx, dy;  // window pixels a frame, y up the screen
  } moves[] = {{"right", 1, 0}, {"left", -1, 0}, {"down", 0, -1}, {"up", 0, 1}};
  constexpr float kStep = 8.0f, kMiddle = kSide / 2.0f;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    // The frame before sets the flow's previous copy; the second frame ends with the square centred.
    for (int frame = 0; frame < 2; ++frame) {
      const float back = kStep * static_cast<float>(1 - frame);
      glUseProgram(scene.postProgram.Program);
      glUniform2f(centre, kMiddle - back * static_cast<float>(m.dx), kMiddle - back * static_cast<float>(m.dy));
      glUseProgram(0);
      engine.Eye = 0;
      scene.time = 5.0f;
      scene.Render(&engine);
    }
    const cv::Vec2f flow = MeanFlow();
    // The quarter-size copy's rows run up the screen, as the flow's y does.
    EXPECT_GT(flow[0] * static_cast<float>(m.dx) + flow[1] * static_cast<float>(m.dy), 0.0f)
        << "flow " << flow[0] << ", " << flow[1];
    // Mean brightness of the 8-pixel band beside the square's edge that faces (sx, sy), over the middle
    // of that edge.
    const std::vector<uint8_t> picture = Picture(VREngine2::kEyeSlotLeft);
    const auto beside = [&](int sx, int sy) {
      double sum = 0;
      int n = 0;
      for (int along = -8; along < 8; ++along)
        for (int out = 16; out < 24; ++out, ++n) {
          const int x = static_cast<int>(kMiddle) + (sx != 0 ? sx * out - (sx < 0 ? 1 : 0) : along);
          const int y = static_cast<int>(kMiddle) + (sy != 0 ? sy * out - (sy < 0 ? 1 : 0) : along);
          sum += picture[4 * (static_cast<size_t>(y) * kSide + x)];
        }
      return sum / n;
    };
    const double ahead = beside(m.dx, m.dy), behind = beside(-m.dx, -m.dy);
    EXPECT_GT(ahead, 40.0) << "no smear ahead of the square (behind it " << behind << ")";
    EXPECT_LT(behind, ahead / 4.0) << "the smear lies behind the square";
  }
  EXPECT_NO_GL_ERROR();
}

}  // namespace
