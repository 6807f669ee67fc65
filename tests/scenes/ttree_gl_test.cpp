// The tree's texture on the driver: made on the first upload only, 250 x 259 half floats, empty until a
// pass is published, then holding the last published pass (while a thread regrows the tree).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "scenes/TTree.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GLTest;

class TTreeGL : public GLTest {};

std::vector<float> TextureTexels(GLuint texture) {
  std::vector<float> texels(TTree::kTexelFloats);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  return texels;
}

TEST_F(TTreeGL, FirstUploadMakesTheTextureLaterOnesRefillIt) {
  TTree tree;
  tree.Upload();
  ASSERT_TRUE(tree.textureCreated);
  ASSERT_NE(tree.texture, 0u);
  const GLuint name = tree.texture;
  GLint width = 0, height = 0, format = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(width, TTree::kColumns);
  EXPECT_EQ(height, TTree::kRows);
  EXPECT_EQ(format, GL_RGBA16F);

  tree.Generate(-1, 1.0f, 1, 3.0f, nullptr);
  tree.Upload();
  EXPECT_EQ(tree.texture, name) << "one texture for the tree's life";
  const std::vector<float> published = tree.CopyTexels();
  const std::vector<float> uploaded = TextureTexels(name);
  // Half floats keep about three decimal digits.
  for (size_t i = 0; i < published.size(); i += 997)
    ASSERT_NEAR(uploaded[i], published[i], std::fabs(published[i]) * 1e-3f + 1e-3f) << i;
  EXPECT_FLOAT_EQ(uploaded[4 * TTree::kColumns * (TTree::kRows - 1)], 2.0f) << "the trunk's root at x 2";
  EXPECT_NO_GL_ERROR();
}

// The load-time pass, and the pass a growing thread makes for the clock time t after it: the same
// seeds and branch counter on any thread, so grown here without a thread.
std::vector<float> LoadTimePass() {
  TTree tree;
  tree.Generate(-1, 0.0f, 0, 0.0f, nullptr);
  return tree.CopyTexels();
}

std::vector<float> PassAt(float t) {
  TTree tree;
  tree.Generate(-1, 0.0f, 0, 0.0f, nullptr);
  TreeClock clock;
  clock.time = t;
  clock.stop = true;  // one pass
  tree.Generate(0, 0.0f, 0, 0.0f, &clock);
  return tree.CopyTexels();
}

// The texture holds this pass, to half-float precision.
bool Holds(const std::vector<float>& uploaded, const std::vector<float>& pass) {
  for (size_t i = 0; i < pass.size(); ++i) {
    if (std::fabs(uploaded[i] - pass[i]) > std::fabs(pass[i]) * 2e-3f + 2e-3f) return false;
  }
  return true;
}

TEST_F(TTreeGL, UploadsWholePassesWhileAWorkerRegrows) {
  // The clock moves between 5 s and 10 s as each new pass shows up in the texture; every upload must
  // be one whole pass (the load-time one or a pass for one of the two times), never a mixture.
  const float times[2] = {5.0f, 10.0f};
  const std::vector<float> loadTime = LoadTimePass(), passes[2] = {PassAt(times[0]), PassAt(times[1])};
  ASSERT_FALSE(Holds(passes[0], passes[1]));
  TTree tree;
  tree.Generate(-1, 0.0f, 0, 0.0f, nullptr);
  ASSERT_TRUE(Holds(tree.CopyTexels(), loadTime));
  TreeClock clock;
  clock.time = times[0];
  std::thread worker([&] { tree.Generate(0, 0.0f, 0, 0.0f, &clock); });
  int wanted = 0, newPasses = 0;
  // A pass takes the worker far fewer frames than this; the bound only keeps a worker that never
  // regrows from hanging the test.
  constexpr int kFrameLimit = 2000;
  for (int frame = 0; frame < kFrameLimit && newPasses < 4; ++frame) {
    tree.Upload();
    const std::vector<float> texels = TextureTexels(tree.texture);
    const bool isWanted = Holds(texels, passes[wanted]);
    ASSERT_TRUE(isWanted || Holds(texels, passes[1 - wanted]) || (newPasses == 0 && Holds(texels, loadTime)))
        << "frame " << frame << ": the texture holds no whole pass";
    if (isWanted) {
      ++newPasses;
      wanted = 1 - wanted;
      clock.time = times[wanted];
    }
  }
  clock.stop = true;
  worker.join();
  EXPECT_EQ(newPasses, 4) << "the texture took a new pass each time the clock moved";
  EXPECT_NO_GL_ERROR();
}

}  // namespace
