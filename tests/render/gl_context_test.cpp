/*
 * Checks what the GL fixture promises the other tests: a context offering compute-era and
 * fixed-function GL together, drawing that can be read back as pixels, and helpers that report
 * errors and read textures without disturbing bindings.
 */
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GLTest;
using oxu::test::GetInteger;

class GLContextTest : public GLTest {};

// The toolkit relies on a compatibility context: matrix stacks and immediate mode next to compute.
TEST_F(GLContextTest, IsACompatibilityContextWithComputeAndFixedFunction) {
  // Major times ten plus minor turns 4.3 into 43, the first core version with compute shaders.
  EXPECT_GE(GetInteger(GL_MAJOR_VERSION) * 10 + GetInteger(GL_MINOR_VERSION), 43);
  EXPECT_TRUE(GetInteger(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(1.0f, 2.0f, 3.0f);
  float m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  // GL matrices are column-major, so a translation sits in elements 12 to 14: x = 1 lands at 12
  // and z = 3 at 14.
  EXPECT_FLOAT_EQ(m[12], 1.0f);
  EXPECT_FLOAT_EQ(m[14], 3.0f);
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLContextTest, ImmediateModeDrawsIntoTheHiddenWindow) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  const auto pixel = oxu::test::ReadPixelsRGBA(10, 10, 1, 1);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[2], 0);
}

TEST_F(GLContextTest, ErrorHelpersNameAndClearPendingErrors) {
  glEnable(0xFFFF);
  EXPECT_EQ(oxu::test::GLErrorText(), "GL_INVALID_ENUM");
  // The first call already took the error off the GL, so the second finds none.
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

TEST_F(GLContextTest, TextureReadBackLeavesBindingsAlone) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char texels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glBindTexture(GL_TEXTURE_2D, 0);
  int width = 0, height = 0;
  const auto read = oxu::test::ReadTextureRGBA(texture, &width, &height);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(read, std::vector<std::uint8_t>(texels, texels + 8));
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0);
  glDeleteTextures(1, &texture);
}

}  // namespace
