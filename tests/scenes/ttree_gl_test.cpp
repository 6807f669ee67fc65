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

TEST_F(TTreeGL, UploadsWholePassesWhileAWorkerRegrows) {
  TTree tree;
  tree.Generate(-1, 0.0f, 0, 0.0f, nullptr);
  TreeClock clock;
  clock.time = 5.0f;
  std::thread worker([&] { tree.Generate(0, 0.0f, 0, 0.0f, &clock); });
  for (int frame = 0; frame < 20; ++frame) {
    tree.Upload();
    const std::vector<float> texels = TextureTexels(tree.texture);
    ASSERT_EQ(texels[3], 3.0f) << "frame " << frame << ": the first row is a whole pass's deepest branch";
    ASSERT_EQ(texels[4 * TTree::kColumns * (TTree::kRows - 1) + 3], 0.0f) << "frame " << frame;
  }
  clock.time = TTree::kLastGrowthTime;
  worker.join();
  EXPECT_EQ(tree.time, TTree::kLastGrowthTime);
  EXPECT_NO_GL_ERROR();
}

}  // namespace
