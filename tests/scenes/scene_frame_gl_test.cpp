// The particle scenes' GL-side guards: a recorded frame that is missing, damaged or of another size
// keeps the previous picture in the depth texture and is named once, and both eyes of a headset's
// frame show one recorded frame; the reload key's rebuild releases
// the compute storage it replaces; the particle draw runs and leaves the GL state it promises, and its
// points in the multisample eye target hide what is drawn behind them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "assets/DepthRecording.h"
#include "assets/ParticleComputeShader.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/TFrameBuffer.h"
#include "render/TShader.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/SceneFrame.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GLTest;

constexpr int kWidth = 8;
constexpr int kHeight = 6;

std::vector<float> DepthTexels(GLuint texture) {
  std::vector<float> texels(kWidth * kHeight * 3);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, texels.data());
  return texels;
}

// A depth frame whose pixel (x, y) holds depth 256 (y + 1) + x, and a velocity frame of (192, 64).
void WriteFramePair(const oxu::test::TempDir& folder, const std::string& name, int width, int height) {
  cv::Mat depth(height, width, CV_8UC3), velocity(height, width, CV_8UC3, cv::Scalar(192, 64, 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) depth.at<cv::Vec3b>(y, x) = cv::Vec3b(x, y + 1, 0);
  ASSERT_TRUE(oxu::WriteRecordingFrame(folder.File("D_" + name), depth));
  ASSERT_TRUE(oxu::WriteRecordingFrame(folder.File("Dv" + name), velocity));
}

class KinectFramesGL : public GLTest {};

TEST_F(KinectFramesGL, AnUnusableFrameKeepsThePreviousPictureAndIsNamedOnce) {
  oxu::test::TempDir folder;
  WriteFramePair(folder, "good.tiff", kWidth, kHeight);
  WriteFramePair(folder, "odd.tiff", kWidth + 2, kHeight);
  folder.Write("D__short.tiff", "II*");
  folder.Write("Dv_short.tiff", "II*");

  Part_KinectEffect scene;
  scene.DepthWidth = kWidth;
  scene.DepthHeight = kHeight;
  scene.DepthBuffer.assign(kWidth * kHeight * 3, 0.0f);
  for (const char* name : {"good.tiff", "missing.tiff", "odd.tiff", "_short.tiff"}) {
    scene.DepthNames.push_back(folder.File(std::string("D_") + name));
    scene.VelocityNames.push_back(folder.File(std::string("Dv") + name));
  }
  glGenTextures(1, &scene.DepthTextureId);
  glBindTexture(GL_TEXTURE_2D, scene.DepthTextureId);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, kWidth, kHeight, 0, GL_RGB, GL_FLOAT, scene.DepthBuffer.data());

  oxu::test::StdoutCapture good;
  ASSERT_TRUE(scene.UploadDepthFrame(0));
  good.Stop();
  const std::vector<float> picture = DepthTexels(scene.DepthTextureId);
  // Image row 0 lands in the texture's last row: flow (0.5, -0.5), depth / 256.
  const float* top = &picture[3 * (kHeight - 1) * kWidth];
  EXPECT_FLOAT_EQ(top[0], 0.5f);
  EXPECT_FLOAT_EQ(top[1], -0.5f);
  EXPECT_FLOAT_EQ(top[2], 1.0f);
  EXPECT_FLOAT_EQ(picture[3 * 3 + 2], (256.0f * kHeight + 3.0f) / 256.0f);

  for (int index : {1, 2, 3, 7, -1}) {
    SCOPED_TRACE(index);
    oxu::test::StdoutCapture first;
    EXPECT_FALSE(scene.UploadDepthFrame(index));
    const std::string said = first.Stop();
    oxu::test::StdoutCapture second;
    EXPECT_FALSE(scene.UploadDepthFrame(index));
    EXPECT_EQ(second.Stop(), "") << "named once";
    if (index >= 0 && index < 4) {
      EXPECT_NE(said.find("the previous frame stays"), std::string::npos) << said;
    }
    EXPECT_EQ(DepthTexels(scene.DepthTextureId), picture);
  }
  EXPECT_NO_GL_ERROR();
}

// On the headset Render runs once per eye: the recording moves on once a frame, so both eyes of a
// frame show the same recorded frame and it plays at 18 frames a second of scene time, as on the
// desktop. With a step of 0.1 s the depth clock passes 1 on every frame.
TEST_F(KinectFramesGL, BothEyesOfAFrameShowOneRecordedFrame) {
  oxu::test::TempDir folder;
  Part_KinectEffect scene;
  scene.DepthWidth = kWidth;
  scene.DepthHeight = kHeight;
  scene.DepthBuffer.assign(kWidth * kHeight * 3, 0.0f);
  for (int k = 0; k < 4; ++k) {
    const std::string name = std::to_string(k) + ".tiff";
    // Frame k's depth is 256 (k + 1) everywhere.
    ASSERT_TRUE(oxu::WriteRecordingFrame(folder.File("D_" + name), cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar(0, k + 1, 0))));
    ASSERT_TRUE(oxu::WriteRecordingFrame(folder.File("Dv" + name), cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar(128, 128, 0))));
    scene.DepthNames.push_back(folder.File("D_" + name));
    scene.VelocityNames.push_back(folder.File("Dv" + name));
  }
  glGenTextures(1, &scene.DepthTextureId);
  glBindTexture(GL_TEXTURE_2D, scene.DepthTextureId);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, kWidth, kHeight, 0, GL_RGB, GL_FLOAT, scene.DepthBuffer.data());

  scene.deltaTime = 0.1f;
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    scene.frameCount = frame;
    for (int eye : {0, 1}) {
      SCOPED_TRACE(eye);
      scene.AdvanceDepthPlayback();
      EXPECT_EQ(scene.DepthFrame, frame);
      EXPECT_FLOAT_EQ(DepthTexels(scene.DepthTextureId)[2], static_cast<float>(frame + 1));
    }
  }
  EXPECT_NO_GL_ERROR();
}

class ComputeReloadGL : public GLTest {};

TEST_F(ComputeReloadGL, RebuildingReleasesTheStorageItReplaces) {
  ParticleComputeShader compute{};
  compute.SetSize(32, 32);
  compute.SetCurlTexture(77);
  oxu::test::StdoutCapture quiet;
  compute.Load("../shaders//ParticleShadowSkull/ComputeShader1.cpp");
  quiet.Stop();
  const GLuint program = compute.program;
  const GLuint buffers[] = {compute.storageBuffer0, compute.storageBuffer1, compute.storageBuffer2};
  const GLuint images[] = {compute.imageTexture0, compute.imageTexture1, compute.imageTexture2};
  oxu::ReleaseComputeStorage(compute);
  EXPECT_FALSE(glIsProgram(program));
  for (GLuint buffer : buffers) EXPECT_FALSE(glIsBuffer(buffer));
  for (GLuint image : images) EXPECT_FALSE(glIsTexture(image));
  EXPECT_EQ(compute.program, 0u);
  EXPECT_EQ(compute.storageBuffer0, 0u);
  EXPECT_EQ(compute.imageTexture2, 0u);
  EXPECT_EQ(compute.width, 32);
  EXPECT_EQ(compute.curlTexture, 77u) << "the shared fields stay";
  // Releasing what was never loaded does nothing.
  oxu::ReleaseComputeStorage(compute);
  EXPECT_NO_GL_ERROR();
}

class ParticleDrawGL : public GLTest {};

TEST_F(ParticleDrawGL, LeavesNoArrayBufferTheVertexArrayOffAndPointsSmoothAtProgramSize) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const float points[8] = {0, 0, 0, 1, 0.5f, 0.5f, 0, 1};
  glBufferData(GL_ARRAY_BUFFER, sizeof points, points, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLuint drawn : {buffer, 0u}) {
    oxu::DrawParticlePoints(drawn, 2);
    EXPECT_EQ(oxu::test::GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE));
  }
  glDeleteBuffers(1, &buffer);
  EXPECT_NO_GL_ERROR();
}

// A point program's three outputs in green, the point 9 pixels wide at the record's place.
constexpr const char* kGreenPointVertex = R"(#version 430 compatibility
void main() {
    gl_Position = vec4(gl_Vertex.xyz, 1.0);
    gl_PointSize = 9.0;
})";
constexpr const char* kGreenPointFragment = R"(#version 430 compatibility
void main() {
    gl_FragData[0] = vec4(0.0, 1.0, 0.0, 1.0);
    gl_FragData[1] = vec4(0.0, 1.0, 0.0, 1.0);
    gl_FragData[2] = vec4(0.0, 1.0, 0.0, 1.0);
})";

// Points drawn into the 4-sample eye target hide an opaque quad drawn behind them afterwards: the
// resolved picture shows the points' colour where they stand.
TEST_F(ParticleDrawGL, PointsInTheEyeTargetHideWhatIsDrawnBehindThemAfterwards) {
  constexpr int kSide = 32;
  VREngine2 renderer;
  renderer.renderWidth = renderer.renderHeight = kSide;
  ASSERT_TRUE(renderer.CreateTarget(kSide, kSide, renderer.targets[VREngine2::kEyeSlotLeft]));
  std::string log;
  const GLuint program = oxu::test::BuildProgram(kGreenPointVertex, kGreenPointFragment, &log);
  ASSERT_NE(program, 0u) << log;
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const float centre[4] = {0, 0, 0, 1};  // window depth 0.5
  glBufferData(GL_ARRAY_BUFFER, sizeof centre, centre, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  renderer.BeginEyeTarget(0);
  glUseProgram(program);
  oxu::DrawParticlePoints(buffer, 1);
  oxu::test::DrawRedQuad(0.5f);  // window depth 0.75
  renderer.ResolveEyeTarget(0);

  const std::vector<std::uint8_t> picture =
      oxu::test::ReadTextureRGBA(renderer.targets[VREngine2::kEyeSlotLeft].framebuffer.ColorTextures[0]);
  for (int y = kSide / 2 - 2; y < kSide / 2 + 2; ++y)
    for (int x = kSide / 2 - 2; x < kSide / 2 + 2; ++x) {
      const std::uint8_t* pixel = &picture[4 * (y * kSide + x)];
      EXPECT_EQ(pixel[0], 0) << "the quad shows through at " << x << ", " << y;
      EXPECT_EQ(pixel[1], 255) << "at " << x << ", " << y;
    }
  EXPECT_EQ(picture[0], 255) << "the quad fills the picture away from the point";
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_NO_GL_ERROR();
}

class SmogSlicesGL : public GLTest {};

// The slice set-up binds the program and turns blending on; it leaves multisampling, depth writes,
// colour masks and the draw buffers of a 4-sample three-output target as they were, in either state.
TEST_F(SmogSlicesGL, BlendIntoTheTargetAsItStands) {
  TShader smog;
  oxu::test::StdoutCapture quiet;
  smog.Load("../shaders/common/v_smog.cpp", "../shaders/common/f_Smog.cpp");
  quiet.Stop();
  TFrameBuffer target;
  ASSERT_EQ(target.Create(8, 8, 4), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  target.BindDrawBuffers(3);
  Data_Interface engine;
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    if (on) glEnable(GL_MULTISAMPLE); else glDisable(GL_MULTISAMPLE);
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    glColorMaski(1, on, on, on, on);
    oxu::BeginSmogSlices(smog, engine, 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(oxu::test::GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(smog.Program));
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE), on);
    EXPECT_EQ(oxu::test::GetInteger(GL_DEPTH_WRITEMASK), on ? GL_TRUE : GL_FALSE);
    GLboolean mask[4] = {};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 1, mask);
    EXPECT_EQ(mask[0], on ? GL_TRUE : GL_FALSE);
    glGetBooleani_v(GL_COLOR_WRITEMASK, 2, mask);
    EXPECT_EQ(mask[3], GL_TRUE);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(oxu::test::GetInteger(GL_DRAW_BUFFER0 + k), GL_COLOR_ATTACHMENT0 + k);
  }
  glEnable(GL_MULTISAMPLE);
  glDepthMask(GL_TRUE);
  glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
  glUseProgram(0);
  target.Unbind();
  target.Delete();
  EXPECT_NO_GL_ERROR();
}

}  // namespace
