// The GL fixture of the test suites: one hidden SDL window with a compatibility-profile OpenGL
// context (fixed-function calls, compute and image load/store together, as the show needs), GLEW
// initialised, and helpers that read pixels and GL state back.
//
// The window and context are opened once per test process, on the first suite that needs them, and
// live until the process ends; every test runs on the thread that opened them (GoogleTest's main
// thread). A test derives from oxu::test::GLTest; the fixture leaves the GL error flag clear before
// each test and fails the test if a GL error is still pending when it ends.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace oxu::test {

// The process-wide hidden window and context.
class GLTestContext {
 public:
  // Opens the window and context on the first call, makes the context current and initialises
  // GLEW; later calls only make it current again. False, with the reason in Error(), if that failed.
  static bool Open();
  static const std::string& Error();
  static SDL_Window* Window();
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;
};

// Every pending GL error, oldest first; clears the error flags.
std::vector<GLenum> TakeGLErrors();
// The pending GL errors as text ("GL_INVALID_OPERATION, ..."), "" when there are none; clears them.
std::string GLErrorText();

GLint GetInteger(GLenum name);
GLint GetIntegerIndexed(GLenum name, GLuint index);

// A quad over the whole viewport at clip depth z, in immediate mode with the state as it stands.
void DrawFullQuad(float z);

// An opaque red quad over the whole viewport at clip depth z (window depth 0.5 + z / 2), drawn with
// the fixed pipeline: no program, identity matrices, depth test on (left on).
void DrawRedQuad(float z);

// RGBA bytes of a rectangle of the current read framebuffer, bottom row first.
std::vector<std::uint8_t> ReadPixelsRGBA(int x, int y, int width, int height);
// RGBA floats of a rectangle of the current read framebuffer, bottom row first.
std::vector<float> ReadPixelsRGBAFloat(int x, int y, int width, int height);
// One depth value of the current read framebuffer.
float ReadDepth(int x, int y);

// Level 0 of a 2-D texture as RGBA bytes, row 0 first. Leaves unit state as it found it.
std::vector<std::uint8_t> ReadTextureRGBA(GLuint texture, int* width = nullptr, int* height = nullptr);
// Level 0 of a 2-D texture as RGBA floats.
std::vector<float> ReadTextureRGBAFloat(GLuint texture, int* width = nullptr, int* height = nullptr);
// A picture as RGBA floats, with a texel of it by picture position (u across, v up from the bottom
// left, 0 to 1).
struct FloatPicture {
  int width = 0, height = 0;
  std::vector<float> rgba;
  float At(float u, float v, int channel) const;
};
// Level 0 of a 2-D texture as a FloatPicture.
FloatPicture ReadTexturePicture(GLuint texture);
// A new RGBA8 texture of width x height from rgba (row 0 first), with `filter` both ways; left unbound.
GLuint RGBATexture(int width, int height, const std::uint8_t* rgba, GLint filter);
// Level 0 of a 2-D depth texture.
std::vector<float> ReadTextureDepth(GLuint texture, int* width = nullptr, int* height = nullptr);

// A program linked from GLSL texts; 0 with the log in *log on failure. For tests that need a
// program without going through the system's own loaders.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* log = nullptr);

// Base fixture of GL tests: opens (once) and makes current the shared context, resets the state a
// test is most likely to leave behind (program, framebuffer, active unit, matrix mode, viewport).
class GLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

}  // namespace oxu::test

// Fails the current test when GL errors are pending, naming them.
#define EXPECT_NO_GL_ERROR() EXPECT_EQ(::oxu::test::GLErrorText(), "")
#define ASSERT_NO_GL_ERROR() ASSERT_EQ(::oxu::test::GLErrorText(), "")
