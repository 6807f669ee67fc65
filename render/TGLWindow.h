// A hidden SDL window with an OpenGL context and an SDL renderer, for GL work that needs a context
// of its own but shows nothing.
//
// Init makes the new context current on the calling thread, which then owns it; the window is never
// shown. Nothing is destroyed.
#pragma once

#include <SDL2/SDL.h>

struct TGLWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;

    // Opens the hidden window "LANTERN Rendering" at (x, y), its GL context (current afterwards) and
    // GLEW, asks for late-swap synchronisation and creates the renderer. Each failure prints one line
    // starting "HGL::TGLWindow::Init - " and ends the start-up at that step, leaving the later fields
    // null; a swap interval the display cannot set only prints its warning.
    void Init(int x, int y, int width, int height);
};
