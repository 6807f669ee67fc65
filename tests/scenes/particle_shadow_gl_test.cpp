// The walking figure's point program (and the recording scene's, which shares its fragment side): a
// point covers the same pixels in a narrow target and in a wide one, since its size is set in pixels
// by the particle alone, and neither program has a uniform for the window's size.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/TShader.h"
#include "scenes/SceneFrame.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::FloatTexture;
using oxu::test::GLTest;
using oxu::test::LinkStatus;

struct PointProgramCase {
  const char* vertex;
  const char* fragment;
  bool fromImage;  // the position comes from "PositionTexture"; otherwise from the vertex array
};

class ParticleShadowPointsGL : public GLTest {};

TEST_F(ParticleShadowPointsGL, APointCoversTheSamePixelsWhateverTheTargetsWidth) {
  const PointProgramCase cases[] = {
      {"../shaders/particleShadow/v_particles.cpp", "../shaders/particleshadow/f_particles.cpp", true},
      {"../shaders/KinectEffectBetween/v_particles.cpp", "../shaders/KinectEffectBetween/f_particles.cpp", false},
  };
  constexpr int kHeight = 16;
  // One particle with the largest size factor the scenes give, straight ahead at eye distance 1.
  const std::vector<float> record = {0.0f, 0.0f, 1.0f, 1.5f};
  const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const GLuint position = FloatTexture(1, 1, record);
  const GLuint colour = FloatTexture(1, 1, {1.0f, 1.0f, 1.0f, 1.0f});
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, record.size() * sizeof(float), record.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (const PointProgramCase& c : cases) {
    SCOPED_TRACE(c.vertex);
    oxu::test::StdoutCapture log;
    TShader points;
    points.Load(c.vertex, c.fragment);
    const std::string said = log.Stop();
    ASSERT_EQ(LinkStatus(points.Program), GL_TRUE) << said;
    EXPECT_EQ(glGetUniformLocation(points.Program, "ScreenSize"), -1);
    std::vector<int> covered;
    for (int width : {256, 1280}) {
      GLuint target = 0, framebuffer = 0;
      glGenTextures(1, &target);
      glBindTexture(GL_TEXTURE_2D, target);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glGenFramebuffers(1, &framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
      ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
      glViewport(0, 0, width, kHeight);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      points.Bind();
      points.SetMat4("MVP", camera);
      points.SetFloat("ttime", 1.0f);
      points.SetFloat("Invocation", 1.0f);
      // What a scene would hand a program that sized its points by the window.
      points.SetFloat("ScreenSize", static_cast<float>(width));
      if (c.fromImage) points.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", position);
      points.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", colour);
      oxu::DrawParticlePoints(buffer, 1);
      glUseProgram(0);
      const std::vector<std::uint8_t> pixels = oxu::test::ReadPixelsRGBA(0, 0, width, kHeight);
      int lit = 0;
      for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 0;
      covered.push_back(lit);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &target);
    }
    EXPECT_GT(covered[0], 1) << "a near particle is more than one pixel";
    EXPECT_EQ(covered[0], covered[1]) << "pixels covered at widths 256 and 1280";
  }
  glDeleteBuffers(1, &buffer);
  glDeleteTextures(1, &position);
  glDeleteTextures(1, &colour);
  EXPECT_NO_GL_ERROR();
}

}  // namespace
