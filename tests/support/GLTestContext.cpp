/*
 * Gives the GL tests of a process one hidden window and context, and reads pixels, textures, state
 * and errors back from it. Each GLTest case goes through GLTestContext::Open, which opens at most
 * once and remembers the outcome, then has its state reset, runs, and ends with a check of the
 * error flags. Texture reads share ReadTextureBytes, whose raw bytes AsValues turns into floats;
 * framebuffer reads use glReadPixels directly. Reading errors consumes them, since GLErrorText and
 * the macros built on it empty the flags through TakeGLErrors. The drawing and reading helpers
 * need the context current on the calling thread.
 */
#include "tests/support/GLTestContext.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "render/GLEntryPoints.h"

namespace oxu::test {
namespace {

// Outcome of the single attempt to open: tried tells "not attempted yet" from "attempted and
// failed", and error holds the reason only after a failure.
struct SharedContext {
  bool tried = false;
  bool open = false;
  std::string error;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// A function-local static is built on the first call, so it does not depend on the order in which
// other files' globals are initialised.
SharedContext& Shared() {
  static SharedContext shared;
  return shared;
}

const char* ErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "unknown GL error";
  }
}

// The order of steps matters: SDL reads the GL attributes when it creates the window and context,
// so they are set first, and GLEW looks its functions up through the current context, so it comes
// last. The first step that fails stores its reason and ends the attempt.
bool OpenShared(SharedContext& shared) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    shared.error = std::string("SDL video could not start: ") + SDL_GetError();
    return false;
  }
  // The show's own context attributes, but asking for the compatibility profile outright: the
  // toolkit mixes fixed-function calls with compute and image load/store in one context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  shared.window = SDL_CreateWindow("oxu GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   GLTestContext::kWidth, GLTestContext::kHeight,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!shared.window) {
    shared.error = std::string("hidden test window could not be created: ") + SDL_GetError();
    return false;
  }
  shared.context = SDL_GL_CreateContext(shared.window);
  if (!shared.context) {
    shared.error = std::string("OpenGL context could not be created: ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_MakeCurrent(shared.window, shared.context) != 0) {
    shared.error = std::string("OpenGL context could not be made current: ") + SDL_GetError();
    return false;
  }
  const GLenum glew = InitGLEntryPoints();
  if (glew != GLEW_OK) {
    shared.error = std::string("GLEW could not start: ") +
                   reinterpret_cast<const char*>(glewGetErrorString(glew));
    return false;
  }
  // glewInit may leave an error behind on some drivers; no test should see it.
  TakeGLErrors();
  return true;
}

std::vector<std::uint8_t> ReadTextureBytes(GLuint texture, GLenum format, GLenum type, int channels,
                                           int bytesPerChannel, int* width, int* height) {
  GLint w = 0, h = 0;
  // These calls name the texture directly, so no unit's binding changes. They need OpenGL 4.5 or
  // ARB_direct_state_access.
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &w);
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &h);
  if (width) *width = w;
  if (height) *height = h;
  // Tightly packed size, which channels and bytesPerChannel must make agree with format and type:
  // a 64 x 32 RGBA float texture takes 64 * 32 * 4 * 4 = 32768 bytes. The cast comes first so that
  // the whole product is computed in size_t.
  std::vector<std::uint8_t> bytes(static_cast<size_t>(w) * h * channels * bytesPerChannel);
  if (!bytes.empty()) {
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Alignment 1 keeps rows free of padding, as the buffer size assumes. Under an alignment of 8,
    // a row of three RGBA byte pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, format, type, static_cast<GLsizei>(bytes.size()), bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  }
  return bytes;
}

template <typename T>
std::vector<T> AsValues(const std::vector<std::uint8_t>& bytes) {
  std::vector<T> values(bytes.size() / sizeof(T));
  // memcpy avoids reading the byte buffer through a pointer of another type. The test for empty
  // keeps null data pointers away from it.
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

}  // namespace

bool GLTestContext::Open() {
  SharedContext& shared = Shared();
  if (!shared.tried) {
    // Set before the attempt, so a failed opening is not repeated for each test; later calls
    // return false with the first reason still in error.
    shared.tried = true;
    shared.open = OpenShared(shared);
  }
  // Repeated on every call, in case the code under test left another context current, or none.
  if (shared.open) SDL_GL_MakeCurrent(shared.window, shared.context);
  return shared.open;
}

const std::string& GLTestContext::Error() { return Shared().error; }

SDL_Window* GLTestContext::Window() { return Shared().window; }

std::vector<GLenum> TakeGLErrors() {
  std::vector<GLenum> errors;
  // Bounded: a context that was lost reports an error forever.
  for (int i = 0; i < 32; ++i) {
    // Each call returns one flag and clears it, so several calls may be needed before GL_NO_ERROR.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    errors.push_back(error);
  }
  return errors;
}

std::string GLErrorText() {
  std::string text;
  for (GLenum error : TakeGLErrors()) {
    if (!text.empty()) text += ", ";
    text += ErrorName(error);
  }
  return text;
}

GLint GetInteger(GLenum name) {
  // A name that GL rejects leaves this 0 in place and an error pending, which the fixture's
  // TearDown reports.
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

GLint GetIntegerIndexed(GLenum name, GLuint index) {
  GLint value = 0;
  glGetIntegeri_v(name, index, &value);
  return value;
}

void DrawFullQuad(float z) {
  // The corners run counter-clockwise, front-facing under GL's default. They cover the viewport
  // only if the matrices or program in force pass positions through unchanged.
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, z);
  glVertex3f(1, -1, z);
  glVertex3f(1, 1, z);
  glVertex3f(-1, 1, z);
  glEnd();
}

void DrawRedQuad(float z) {
  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // With the fixture's GL_LESS and a depth buffer cleared to 1, a quad at z = 0 passes with depth
  // 0.5, while one at z = 1 lands on 1.0 and is rejected.
  glEnable(GL_DEPTH_TEST);
  glColor4f(1, 0, 0, 1);
  DrawFullQuad(z);
}

std::vector<std::uint8_t> ReadPixelsRGBA(int x, int y, int width, int height) {
  // An RGBA byte pixel takes 4 bytes, so the pack alignment of 4 that SetUp restores adds no
  // padding at any width.
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<float> ReadPixelsRGBAFloat(int x, int y, int width, int height) {
  std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
  glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
  return pixels;
}

float ReadDepth(int x, int y) {
  // Window depths lie in 0 to 1, so a result of -1 means that the read stored nothing.
  float depth = -1.0f;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

std::vector<std::uint8_t> ReadTextureRGBA(GLuint texture, int* width, int* height) {
  return ReadTextureBytes(texture, GL_RGBA, GL_UNSIGNED_BYTE, 4, 1, width, height);
}

std::vector<float> ReadTextureRGBAFloat(GLuint texture, int* width, int* height) {
  return AsValues<float>(ReadTextureBytes(texture, GL_RGBA, GL_FLOAT, 4, 4, width, height));
}

float FloatPicture::At(float u, float v, int channel) const {
  // Truncation picks the texel that contains the position. In a 64 x 64 picture, u = 0.5 and v =
  // 0.25 give x = 32 and y = 16, so the values start at (16 * 64 + 32) * 4 = 4224. u and v have to
  // stay below 1 for the index to stay inside the picture.
  const size_t x = static_cast<size_t>(u * width), y = static_cast<size_t>(v * height);
  return rgba[(y * width + x) * 4 + channel];
}

FloatPicture ReadTexturePicture(GLuint texture) {
  FloatPicture picture;
  picture.rgba = ReadTextureRGBAFloat(texture, &picture.width, &picture.height);
  return picture;
}

GLuint RGBATexture(int width, int height, const std::uint8_t* rgba, GLint filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // GL's default minifying filter wants mipmaps, and with level 0 alone the texture would be
  // incomplete. The same value serves for magnifying, so it has to be GL_NEAREST or GL_LINEAR.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

std::vector<float> ReadTextureDepth(GLuint texture, int* width, int* height) {
  return AsValues<float>(
      ReadTextureBytes(texture, GL_DEPTH_COMPONENT, GL_FLOAT, 1, 4, width, height));
}

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* log) {
  auto compile = [log](GLenum stage, const char* source) -> GLuint {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char text[2048] = {};
      glGetShaderInfoLog(shader, sizeof text, nullptr, text);
      if (log) *log += text;
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  };
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
  // Compiled even if the vertex stage failed, so one call can report the errors of both. Logs are
  // appended to *log, after whatever it already holds.
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; it goes away with the program, so the caller has
  // just the program to delete.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[2048] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    if (log) *log += text;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void GLTest::SetUpTestSuite() { GLTestContext::Open(); }

void GLTest::SetUp() {
  // SetUpTestSuite ignores the result of Open; here a failure stops each test with the stored
  // reason, before any GL call.
  ASSERT_TRUE(GLTestContext::Open()) << GLTestContext::Error();
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glViewport(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The cases of a suite share one process and context: each starts from the context's defaults for
  // the state the code under test sets, whatever the case before it left.
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glBlendEquation(GL_FUNC_ADD);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
  // Unlike the capabilities disabled around it, multisampling is on by default in GL.
  glEnable(GL_MULTISAMPLE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glPointSize(1.0f);
  glLineWidth(1.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  // The element buffer binding and the client array switches belong to the bound vertex array, so
  // array 0 is bound first; otherwise the resets below would alter an object a test had left
  // bound.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  // GL_BACK is valid only for the default framebuffer, which was bound at the start of this
  // method.
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  ASSERT_NO_GL_ERROR();
}

void GLTest::TearDown() {
  // Open makes the shared context current again, so the flags read are its own. If it never
  // opened, SetUp has already failed the test and no GL call is made.
  if (GLTestContext::Open()) {
    EXPECT_NO_GL_ERROR() << "GL error left pending by the test";
  }
}

}  // namespace oxu::test
