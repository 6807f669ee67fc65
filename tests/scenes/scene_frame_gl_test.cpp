// The particle scenes' GL-side guards: a recorded depth frame without its velocity frame plays with a
// still velocity, one that is missing, damaged or of another size keeps the previous picture in the
// depth texture, each bad file is named once, and both eyes of a headset's frame show one recorded
// frame; the reload key's rebuild releases
// the compute storage it replaces; the particle draw runs and leaves the GL state it promises, and its
// points in the multisample eye target hide what is drawn behind them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <filesystem>
#include <functional>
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

// What a call printed on standard output and standard error together.
std::string Printed(const std::function<void()>& call) {
  oxu::test::StdoutCapture out;
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  call();
  const std::string error = errors.Stop();
  return out.Stop() + error;
}

class KinectFramesGL : public GLTest {};

// A depth frame whose velocity frame is missing or unusable plays with a still velocity; one that is
// missing, damaged or of another size keeps the previous picture. Each bad file is named once, and a
// file mended later is read at its next upload.
TEST_F(KinectFramesGL, ADepthFrameWithoutItsVelocityPlaysStillAndEachBadFileIsNamedOnce) {
  oxu::test::TempDir folder;
  WriteFramePair(folder, "good.tiff", kWidth, kHeight);
  WriteFramePair(folder, "novelocity.tiff", kWidth, kHeight);
  std::filesystem::remove(folder.File("Dvnovelocity.tiff"));
  WriteFramePair(folder, "oddvelocity.tiff", kWidth, kHeight);
  WriteFramePair(folder, "oddsize.tiff", kWidth + 2, kHeight);
  ASSERT_TRUE(oxu::WriteRecordingFrame(folder.File("Dvoddvelocity.tiff"), cv::Mat(3, 3, CV_8UC3, cv::Scalar(192, 64, 0))));
  folder.Write("D__short.tiff", "II*");
  folder.Write("Dv_short.tiff", "II*");

  Part_KinectEffect scene;
  scene.DepthWidth = kWidth;
  scene.DepthHeight = kHeight;
  scene.DepthBuffer.assign(kWidth * kHeight * 3, 0.0f);
  const char* names[] = {"good.tiff", "novelocity.tiff", "oddvelocity.tiff", "missing.tiff", "oddsize.tiff", "_short.tiff"};
  for (const char* name : names) {
    scene.DepthNames.push_back(folder.File(std::string("D_") + name));
    scene.VelocityNames.push_back(folder.File(std::string("Dv") + name));
  }
  glGenTextures(1, &scene.DepthTextureId);
  glBindTexture(GL_TEXTURE_2D, scene.DepthTextureId);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, kWidth, kHeight, 0, GL_RGB, GL_FLOAT, scene.DepthBuffer.data());

  EXPECT_EQ(Printed([&] { EXPECT_TRUE(scene.UploadDepthFrame(0)); }), "");
  const std::vector<float> picture = DepthTexels(scene.DepthTextureId);
  // Image row 0 lands in the texture's last row: flow (0.5, -0.5), depth / 256.
  const float* top = &picture[3 * (kHeight - 1) * kWidth];
  EXPECT_FLOAT_EQ(top[0], 0.5f);
  EXPECT_FLOAT_EQ(top[1], -0.5f);
  EXPECT_FLOAT_EQ(top[2], 1.0f);
  EXPECT_FLOAT_EQ(picture[3 * 3 + 2], (256.0f * kHeight + 3.0f) / 256.0f);
  // The same picture with no motion.
  std::vector<float> still = picture;
  for (size_t i = 0; i < still.size(); i += 3) still[i] = still[i + 1] = 0.0f;

  // The first upload of each bad entry names its bad file once, in the reader's line (the scene adds
  // none of its own). A missing velocity frame is named by its take's line (Init), not by its uploads.
  const struct {
    int index;
    bool plays;
    const char* named;  // nullptr: nothing
  } cases[] = {
      {1, true, nullptr},           {2, true, "Dvoddvelocity.tiff"}, {3, false, "D_missing.tiff"},
      {4, false, "D_oddsize.tiff"}, {5, false, "D__short.tiff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    for (int pass = 0; pass < 2; ++pass) {
      const std::string said = Printed([&] { EXPECT_EQ(scene.UploadDepthFrame(c.index), c.plays); });
      EXPECT_EQ(DepthTexels(scene.DepthTextureId), c.plays ? still : picture) << "pass " << pass;
      if (pass == 1) {
        EXPECT_EQ(said, "") << "named once";
        continue;
      }
      if (!c.named) {
        EXPECT_EQ(said, "");
        continue;
      }
      int times = 0;
      for (size_t at = said.find(folder.File(c.named)); at != std::string::npos; at = said.find(folder.File(c.named), at + 1))
        ++times;
      EXPECT_EQ(times, 1) << said;
      EXPECT_EQ(said.find(folder.File(std::string("Dv") + names[c.index])) != std::string::npos, c.plays)
          << "a depth frame that cannot be used leaves its velocity frame unread\n" << said;
    }
    // Leave the good picture for the next case.
    ASSERT_TRUE(scene.UploadDepthFrame(0));
  }
  for (int index : {7, -1}) EXPECT_EQ(Printed([&] { EXPECT_FALSE(scene.UploadDepthFrame(index)); }), "");

  // The velocity pass run later, the missing depth frame copied in: both are read at their next upload.
  WriteFramePair(folder, "novelocity.tiff", kWidth, kHeight);
  WriteFramePair(folder, "missing.tiff", kWidth, kHeight);
  for (int index : {1, 3}) {
    EXPECT_EQ(Printed([&] { EXPECT_TRUE(scene.UploadDepthFrame(index)) << index; }), "");
    EXPECT_EQ(DepthTexels(scene.DepthTextureId), picture) << index;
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
