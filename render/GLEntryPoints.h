// GLEW's start on the context current on the calling thread (render thread, or the test's thread).
#pragma once
#include <GL/glew.h>

namespace oxu {

// glewInit with every entry point asked for (glewExperimental). glewInit loads the GL entry points
// first and GLX's after them; its GLEW_ERROR_NO_GLX_DISPLAY (seen now and then on a busy virtual
// display) comes once every GL entry point is loaded, and nothing in the system calls GLX, so that
// result counts as GLEW_OK. Any other result is glewInit's.
inline GLenum InitGLEntryPoints() {
  glewExperimental = GL_TRUE;
  const GLenum result = glewInit();
  return result == GLEW_ERROR_NO_GLX_DISPLAY ? static_cast<GLenum>(GLEW_OK) : result;
}

}  // namespace oxu
