#include "render/TGLWindow.h"

#include <GL/glew.h>

#include <cstdio>

#include "render/GLEntryPoints.h"

namespace {
constexpr const char* kWhere = "HGL::TGLWindow::Init";
constexpr const char* kTitle = "LANTERN Rendering";
}  // namespace

void TGLWindow::Init(int x, int y, int newWidth, int newHeight) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        std::printf("%s - SDL could not initialize! SDL Error: %s\n", kWhere, SDL_GetError());
        return;
    }
    width = newWidth;
    height = newHeight;
    window = SDL_CreateWindow(kTitle, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::printf("%s - Window could not be created! SDL Error: %s\n", kWhere, SDL_GetError());
        return;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::printf("%s - OpenGL context could not be created! SDL Error: %s\n", kWhere, SDL_GetError());
        return;
    }
    const GLenum glewStatus = oxu::InitGLEntryPoints();
    if (glewStatus != GLEW_OK) {
        std::printf("%s - Error initializing GLEW! %s\n", kWhere,
                    reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
        return;
    }
    // GLEW's initialisation may leave an error flag behind on some drivers; it means nothing here.
    glGetError();
    // Displays without swap control (a virtual X server among them) refuse every interval; the window
    // works all the same, so this is a warning and the start-up goes on.
    if (SDL_GL_SetSwapInterval(-1) < 0)
        std::printf("%s - Warning: Unable to set VSync! SDL Error: %s\n", kWhere, SDL_GetError());
    SDL_SetWindowTitle(window, kTitle);
    renderer = SDL_CreateRenderer(window, -1, 0);
    // An OpenGL-backed SDL renderer makes a context of its own current; the window's context is the
    // one this object hands out.
    SDL_GL_MakeCurrent(window, context);
}
