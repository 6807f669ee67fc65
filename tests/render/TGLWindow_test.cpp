#include "render/TGLWindow.h"

#include <string>

#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::GLTestContext;
using oxu::test::StdoutCapture;

class TGLWindowTest : public oxu::test::GLTest {
 protected:
    void TearDown() override {
        if (window.renderer) SDL_DestroyRenderer(window.renderer);
        if (window.context) SDL_GL_DeleteContext(window.context);
        if (window.window) SDL_DestroyWindow(window.window);
        GLTestContext::Open();  // the suite's own context again
        GLTest::TearDown();
    }
    TGLWindow window;
};

// A display without swap control refuses the interval: that is only a warning, the window, context
// and renderer are all made and the window's context is the current one.
TEST_F(TGLWindowTest, InitOpensAHiddenWindowWithItsContextCurrentAndARendererEvenWithoutSwapControl) {
    StdoutCapture capture;
    window.Init(10, 20, 48, 32);
    const std::string output = capture.Stop();

    ASSERT_NE(window.window, nullptr) << output;
    ASSERT_NE(window.context, nullptr) << output;
    EXPECT_NE(window.renderer, nullptr) << output;
    EXPECT_EQ(window.width, 48);
    EXPECT_EQ(window.height, 32);
    EXPECT_STREQ(SDL_GetWindowTitle(window.window), "LANTERN Rendering");
    EXPECT_TRUE(SDL_GetWindowFlags(window.window) & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(SDL_GetWindowFlags(window.window) & SDL_WINDOW_OPENGL);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window.context);
    const bool quiet = output.empty();
    const bool warned = output.rfind("HGL::TGLWindow::Init - Warning: Unable to set VSync! SDL Error: ", 0) == 0 &&
                        output.find('\n') == output.size() - 1;
    EXPECT_TRUE(quiet || warned) << output;
    // The context works: GL calls reach it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
