/*
 * Checks the copying of separate 2D textures into the layers of one array texture. The fixture
 * makes sources whose texels encode their own layer and position, so a swapped layer, row or
 * column shows up when the array is read back. Refused inputs must give the name 0 and a reason,
 * and success and refusal alike must leave no array texture bound and no GL error. Sources and
 * finished arrays are kept in one list that the fixture deletes at the end.
 */
#include "render/TextureArray.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/GLTestContext.h"

namespace {

using ::testing::HasSubstr;

class TextureArrayTest : public oxu::test::GLTest {
 protected:
  void TearDown() override {
    // Deleting needs a current context, so it comes before the base fixture's teardown.
    if (!made_.empty()) glDeleteTextures(static_cast<GLsizei>(made_.size()), made_.data());
    oxu::test::GLTest::TearDown();
  }

  // A width x height texture in `format` whose texel (x, y) holds (layer, x, y, layer + x * y).
  // Complete unless `mipmapFilter` asks for levels it does not have.
  GLuint Texture(int width, int height, float layer, GLenum format = GL_RGBA16F, bool mipmapFilter = false) {
    std::vector<float> texels;
    for (int y = 0; y < height; ++y) {
      // The values are small whole numbers, which half floats hold exactly, so the tests can
      // compare without a tolerance.
      for (int x = 0; x < width; ++x) texels.insert(texels.end(), {layer, float(x), float(y), layer + x * y});
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Level 0 is the only level supplied. A minifying filter that reads mipmaps therefore makes
    // the texture incomplete, which is how the refusal test gets such a source.
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapFilter ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    made_.push_back(texture);
    return texture;
  }

  std::vector<GLuint> made_;
};

TEST_F(TextureArrayTest, EveryLayerHoldsItsTextureInTheSourceFormat) {
  const int width = 5, height = 3;
  const GLuint sources[3] = {Texture(width, height, 0), Texture(width, height, 1), Texture(width, height, 2)};
  std::string error;
  const GLuint array = oxu::CopyIntoTextureArray(sources, 3, &error);
  ASSERT_NE(array, 0u) << error;
  // The caller owns the returned array; adding it to the list hands it to the teardown, even if a
  // later check fails.
  made_.push_back(array);

  GLint format = 0, layers = 0;
  glGetTextureLevelParameteriv(array, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTextureLevelParameteriv(array, 0, GL_TEXTURE_DEPTH, &layers);
  EXPECT_EQ(format, GL_RGBA16F);
  EXPECT_EQ(layers, 3);
  // No source texel is negative, so a texel that was never written stays recognisable as -1.
  std::vector<float> texels(4 * width * height * 3, -1.0f);
  glGetTextureImage(array, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
  for (int layer = 0; layer < 3; ++layer) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Layers follow one another, each as rows of texels with four floats. Layer 1, x = 4, y =
        // 2 starts at 4 * ((3 + 2) * 5 + 4) = 116.
        const float* t = &texels[4 * ((layer * height + y) * width + x)];
        EXPECT_EQ(t[0], layer);
        EXPECT_EQ(t[1], x);
        EXPECT_EQ(t[2], y);
        EXPECT_EQ(t[3], layer + x * y) << "layer " << layer << " texel " << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(oxu::test::GetInteger(GL_TEXTURE_BINDING_2D_ARRAY), 0);
  EXPECT_NO_GL_ERROR();
}

// The particle sources' colour textures are made with the unsized GL_RGBA.
TEST_F(TextureArrayTest, TexturesOfAnUnsizedFormatBecomeEightBitLayers) {
  const GLuint sources[2] = {Texture(4, 2, 0, GL_RGBA), Texture(4, 2, 1, GL_RGBA)};
  std::string error;
  const GLuint array = oxu::CopyIntoTextureArray(sources, 2, &error);
  ASSERT_NE(array, 0u) << error;
  made_.push_back(array);
  GLint redBits = 0;
  glGetTextureLevelParameteriv(array, 0, GL_TEXTURE_RED_SIZE, &redBits);
  EXPECT_EQ(redBits, 8);
  std::vector<std::uint8_t> texels(4 * 4 * 2 * 2);
  glGetTextureImage(array, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(texels.size()), texels.data());
  // Texel (1, 0) of each layer: (layer, 1, 0, layer) clamped to 0..1.
  EXPECT_EQ(texels[4 * 1 + 0], 0);
  EXPECT_EQ(texels[4 * 1 + 1], 255);
  // A 4 x 2 layer holds 8 texels, so layer 1 starts at byte 32 and its texel (1, 0) at byte 36.
  EXPECT_EQ(texels[4 * 8 + 4 * 1 + 0], 255);
  EXPECT_EQ(texels[4 * 8 + 4 * 1 + 2], 0);
  EXPECT_NO_GL_ERROR();
}

TEST_F(TextureArrayTest, TexturesThatCannotShareAnArrayAreRefusedWithTheReason) {
  GLuint deleted = Texture(4, 4, 0);
  glDeleteTextures(1, &deleted);
  // The fixture no longer owns this name, so it is taken off the list of textures to delete.
  made_.pop_back();
  // Indices in the reasons count from 0 and name the texture that does not match. The incomplete
  // one agrees in size and format, so its refusal comes from making the array and gives the
  // array's dimensions instead.
  struct Case {
    const char* what;
    std::vector<GLuint> textures;
    const char* reason;
  } cases[] = {
      {"no textures", {}, "no textures"},
      {"a zero name", {Texture(4, 4, 0), 0}, "texture 1 does not exist"},
      {"a deleted texture", {Texture(4, 4, 0), deleted}, "texture 1 does not exist"},
      {"another size", {Texture(4, 4, 0), Texture(4, 4, 1), Texture(4, 5, 2)}, "texture 2 is 4 x 5"},
      {"another format", {Texture(4, 4, 0), Texture(4, 4, 1, GL_RGBA32F)}, "texture 1 is 4 x 4 in format"},
      {"an incomplete texture", {Texture(4, 4, 0), Texture(4, 4, 1, GL_RGBA16F, true)}, "could not make a 4 x 4 x 2"},
  };
  for (const Case& c : cases) {
    std::string error;
    const GLuint array = oxu::CopyIntoTextureArray(c.textures.data(), static_cast<int>(c.textures.size()), &error);
    EXPECT_EQ(array, 0u) << c.what;
    EXPECT_THAT(error, HasSubstr(c.reason)) << c.what;
  }
  // A null list must be refused even though the count says 2, and the error argument may be left
  // out.
  EXPECT_EQ(oxu::CopyIntoTextureArray(nullptr, 2), 0u) << "no error text asked for";
  EXPECT_EQ(oxu::test::GetInteger(GL_TEXTURE_BINDING_2D_ARRAY), 0);
  EXPECT_NO_GL_ERROR();
}

}  // namespace
