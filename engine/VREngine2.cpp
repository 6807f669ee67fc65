// VREngine2: construction, start-up (desktop; the headset start-up is in VREngine2VR.cpp), render-target creation, LogPrintf.
#include "engine/VREngine2.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdarg>
#include <cstdio>

#include "engine/GLRequirements.h"
#include "render/GLEntryPoints.h"
#include "render/TShader.h"

namespace {
constexpr const char* kOverlayVertex = "../shaders/v_pointsVRSimple2.cpp";
constexpr const char* kOverlayFragment = "../shaders/f_pointsVRSimple2.cpp";
constexpr const char* kBInitNoVR = "VREngine2::BInitNoVR";
}  // namespace

VREngine2::VREngine2() = default;

VREngine2::~VREngine2() = default;

bool VREngine2::Start(bool vr, int x, int y, int width, int height, bool fullscreen) {
  axesUploadEnabled = 1;
  startOk = 1;
  overlayTime = 0.0f;
  for (char& letter : deviceClassLetters) letter = 0;
  const bool ok = vr ? BInit() : BInitNoVR(x, y, width, height, fullscreen);
  if (ok) {
    overlayProgram = new TShader();
    overlayProgram->Load(kOverlayVertex, kOverlayFragment);
  }
  return ok;
}

bool VREngine2::BInitNoVR(int x, int y, int width, int height, bool fullscreen) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::printf("%s - SDL could not initialize! SDL Error: %s\n", kBInitNoVR, SDL_GetError());
    std::fflush(stdout);
    return false;
  }
  windowWidth = width;
  renderWidth = static_cast<uint32_t>(width);
  windowHeight = height;
  renderHeight = static_cast<uint32_t>(height);

  SetContextAttributes();
  const Uint32 flags = fullscreen
      ? (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_OPENGL | SDL_WINDOW_INPUT_GRABBED)
      : SDL_WINDOW_OPENGL;
  // A full-screen window covers its display from the display's origin: an X server without a window
  // manager leaves a window where it was asked for, so one made at (x, y) would start (x, y) pixels in.
  if (fullscreen) FullScreenOrigin(&x, &y);
  window = SDL_CreateWindow("hello2D_sdl", x, y, windowWidth, windowHeight, flags);
  if (!window) {
    std::printf("%s - Window could not be created! SDL Error: %s\n", kBInitNoVR, SDL_GetError());
    std::fflush(stdout);
    return false;
  }
  if (!OpenContext(kBInitNoVR)) return false;
  SDL_SetWindowTitle(window, kWindowTitle);
  nearClip = 0.04f;
  farClip = 60.0f;

  CreateTargets();
  return true;
}

void VREngine2::FullScreenOrigin(int* x, int* y) {
  // Display 0 is the one whose desktop size a full-screen start takes (DesktopMode).
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) == 0) {
    *x = bounds.x;
    *y = bounds.y;
  } else {
    *x = *y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(0));
  }
}

void VREngine2::SetContextAttributes() {
  // The scenes draw with fixed-function calls, compute shaders and image load/store in one context,
  // so the context is asked for with the compatibility profile (a core request would lack the
  // fixed-function half). The window has no multisampling: antialiasing happens in the targets.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  if (debugContext) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
}

bool VREngine2::OpenContext(const char* who) {
  glContext = SDL_GL_CreateContext(window);
  if (!glContext) {
    std::printf("%s - OpenGL context could not be created! SDL Error: %s\n", who, SDL_GetError());
    std::fflush(stdout);
    return false;
  }
  const GLenum glewResult = oxu::InitGLEntryPoints();
  if (glewResult != GLEW_OK) {
    std::printf("%s - Error initializing GLEW! %s\n", who,
                reinterpret_cast<const char*>(glewGetErrorString(glewResult)));
    std::fflush(stdout);
    return false;
  }
  glGetError();  // GLEW's initialisation may leave an error behind
  if (!oxu::CheckGLContext(who)) return false;

  // Servers without swap control (Xvfb among them) refuse any interval; the program then simply
  // swaps without waiting, so this is a warning and the start-up goes on.
  if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) < 0) {
    std::printf("%s - Warning: Unable to set VSync! SDL Error: %s\n", who, SDL_GetError());
    std::fflush(stdout);
  }
  return true;
}

void VREngine2::CreateTargets() {
  const uint32_t w = renderWidth;
  const uint32_t h = renderHeight;
  CreateTarget(static_cast<int>(w), static_cast<int>(h), targets[kEyeSlotLeft]);
  CreateTarget(static_cast<int>(w), static_cast<int>(h), targets[kEyeSlotRight]);
  CreateTarget(LargeSide(w), LargeSide(h), targets[kLargeSlot]);
  CreateTarget(LargeSide(w), LargeSide(h), targets[kLargeSlot2]);
  CreateTarget(static_cast<int>(w), static_cast<int>(h), targets[kFullSlot]);
  CreateTarget(QuarterSide(w), QuarterSide(h), targets[kQuarterSlot]);
}

bool VREngine2::CreateTarget(int width, int height, RenderTargetSlot& slot) {
  slot.framebuffer.Create(width, height, kSamples);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // Storage made without data holds nothing defined, and a scene may read a target that no pass of
  // its own has filled (the sea scene's shadow map is whatever the large target last held): a new
  // target starts as an empty pass leaves it.
  GLfloat clearColour[4];
  GLfloat clearDepth = 1.0f;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  slot.framebuffer.BindDrawBuffers(3);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  slot.framebuffer.Resolve(3, true);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glClearDepth(clearDepth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

int VREngine2::LogPrintf(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const int result = std::printf("%s", buffer);
  std::fflush(stdout);
  return result;
}
