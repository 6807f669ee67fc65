// The pieces the prototype scenes share, on the stage's renderer: the screen-space ambient-occlusion
// post program of "../shaders/" itself (LoadSsaoPost; the depth recorder and its players build the
// same files), run through PostPass over an eye target that holds a flat grey wall with a square a
// hair nearer than the wall: the picture is the eye picture, darkened in the wall's ring around the
// square's outline (its neighbours there stand in front of it) and nowhere else.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::PrototypeStage;

// A prototype scene that draws nothing of its own: its PostPass over whatever the eye target holds.
class PostOnly : public PrototypeScene {
 public:
  void Post(Data_Interface* e, TShader& post) { PostPass(e, post); }
  void Init() override {}
  void LoadShaders() override {}
  void RenderScene(Data_Interface*, bool) override {}
  void Render(Data_Interface*) override {}
};

// A quad over clip x [x0, x1], y [y0, y1] at clip depth z in the current colour, fixed pipeline.
void Quad(float x0, float x1, float y0, float y1, float z) {
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y0, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x0, y1, z);
  glEnd();
}

TEST(SsaoPost, ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  PostOnly scene;
  scene.renderer = engine.Renderer;
  scene.eye = 0;
  scene.time = 1.0f;
  TShader post;
  {
    oxu::test::StdoutCapture quiet;
    LoadSsaoPost(post);
  }
  VREngine2* renderer = engine.Renderer;
  renderer->BeginEyeTarget(0);
  glUseProgram(0);
  for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glColor3f(0.4f, 0.4f, 0.4f);
  // The wall at window depth 0.502, the square (uv 0.2 to 0.4 across, 0.35 to 0.65 up, left of the
  // middle) at 0.501: one grey, so only the depth tells them apart.
  Quad(-1, 1, -1, 1, 0.004f);
  Quad(-0.6f, -0.2f, -0.3f, 0.3f, 0.002f);
  renderer->ResolveEyeTarget(0);
  scene.Post(&engine, post);
  glUseProgram(0);
  int width = 0, height = 0;
  const std::vector<std::uint8_t> picture = oxu::test::ReadTextureRGBA(
      renderer->targets[VREngine2::kEyeSlotLeft].framebuffer.SpareTexture, &width, &height);
  ASSERT_EQ(picture.size(), static_cast<size_t>(width) * height * 4);
  const auto grey = [&](float u, float v) {
    const size_t p = 4 * (static_cast<size_t>(v * height) * width + static_cast<size_t>(u * width));
    return (picture[p] + picture[p + 1] + picture[p + 2]) / 3.0;
  };
  // Pixels and their mirror images across the middle column, which the vignette treats alike and
  // which lie on the open wall: the wall a pixel right of the square's edge, the square's middle, the
  // wall above the square.
  const float rim = 0.4f + 1.5f / width;
  EXPECT_GT(grey(1 - rim, 0.5f), 0.4 * 255 * 0.8) << "the open wall shows the eye picture";
  EXPECT_LT(grey(rim, 0.5f), 0.9 * grey(1 - rim, 0.5f)) << "the wall beside the nearer square is shaded";
  EXPECT_NEAR(grey(0.3f, 0.5f), grey(0.7f, 0.5f), 0.04 * grey(0.7f, 0.5f)) << "the square's own middle is open";
  EXPECT_NEAR(grey(0.3f, 0.85f), grey(0.7f, 0.85f), 0.04 * grey(0.7f, 0.85f)) << "the wall far from the square";
  EXPECT_NO_GL_ERROR();
}

}  // namespace
