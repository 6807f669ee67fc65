/*
 * Checks TTexture against a real GL context: what its loaders, pattern creators and updates leave
 * both in the record's fields and in the GL object. Pictures with known pixel formulas are written
 * to a temporary directory, loaded, read back from the GL as RGBA bytes and compared texel by
 * texel with the same formulas. Failure cases capture stdout as well, since a bad image is
 * reported there while the record has to stay as it was. The GL tests share the fixture below; the
 * block-size arithmetic at the end needs no context.
 */
#include "render/TTexture.h"

#include <gmock/gmock.h>

#include <algorithm>

#include <opencv2/imgcodecs.hpp>

#include "tests/support/ExifJpeg.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::ReadTextureRGBA;
using oxu::test::StdoutCapture;
using oxu::test::TempDir;

// A width x height picture whose pixel (x, y) (y counted from the top) has blue x * 20 + 1,
// green y * 30 + 2 and red 200 + x + y, written losslessly.
std::string WritePicture(const TempDir& dir, const std::string& name, int width, int height) {
  cv::Mat image(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 20 + 1),
                                            static_cast<uchar>(y * 30 + 2),
                                            static_cast<uchar>(200 + x + y));
    }
  }
  const std::string path = dir.File(name);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns a string.
  EXPECT_TRUE(cv::imwrite(path, image));
  return path;
}

GLint InternalFormat(GLuint texture) {
  // Stays 0 if the query raises a GL error, so a failed query cannot pass for a real format.
  GLint format = 0;
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  return format;
}

// The record's size and the size of the texture's level 0 in the GL.
void ExpectSize(const TTexture& texture, int width, int height) {
  EXPECT_EQ(texture.Width, width);
  EXPECT_EQ(texture.Height, height);
  int w = 0, h = 0;
  ReadTextureRGBA(texture.Id, &w, &h);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
}

class TextureTest : public oxu::test::GLTest {
 protected:
  // gtest builds a new fixture object for each test, so file names may repeat between tests
  // without clashing.
  TempDir dir;
};

// Widths whose RGB rows are and are not multiples of four bytes, with and without the swap.
class TextureWidthTest : public TextureTest,
                         public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(TextureWidthTest, FileUploadsTopRowFirstInTheDeclaredChannelOrder) {
  const auto [width, swap] = GetParam();
  const int height = 3;
  const std::string path = WritePicture(dir, "picture.png", width, height);
  // 8 is neither the GL default nor right for these rows: at width 1 a row has 3 bytes, but the GL
  // would step 8 to reach the next one. The loader therefore has to set its own alignment for the
  // upload and put this value back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  TTexture texture;
  texture.LoadFromFile(path, swap);
  EXPECT_EQ(GetInteger(GL_UNPACK_ALIGNMENT), 8) << "the caller's unpack alignment is restored";
  // Back to the GL default, so that nothing later in the test runs with the odd value.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  ASSERT_NE(texture.Id, 0u);
  EXPECT_EQ(texture.Width, width);
  EXPECT_EQ(texture.Height, height);
  EXPECT_EQ(texture.Components, 3);
  EXPECT_EQ(texture.Format, static_cast<GLenum>(GL_RGB));
  EXPECT_EQ(texture.Type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
  // The old component count 3 is a legal internal format in compatibility GL, and drivers may
  // report it either as given or as GL_RGB.
  EXPECT_THAT(InternalFormat(texture.Id), ::testing::AnyOf(3, GL_RGB));
  int w = 0, h = 0;
  const auto texels = ReadTextureRGBA(texture.Id, &w, &h);
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      // Four bytes a texel, rows packed without padding: at width 5, x 2 in row 1 starts at byte
      // (1 * 5 + 2) * 4 = 28.
      const std::uint8_t* t = &texels[(static_cast<size_t>(row) * width + x) * 4];
      // Must stay the same formulas as in WritePicture. Blue depends on x alone and green on the
      // row alone, so a shifted column and a flipped picture fail in different channels.
      const int blue = x * 20 + 1, green = row * 30 + 2, red = 200 + x + row;
      // Texture row 0 holds the picture's top row.
      EXPECT_EQ(t[0], swap ? red : blue) << "x " << x << " row " << row;
      // Green is the middle byte in both orders, so the swap must not touch it.
      EXPECT_EQ(t[1], green) << "x " << x << " row " << row;
      EXPECT_EQ(t[2], swap ? blue : red) << "x " << x << " row " << row;
    }
  }
}

// Rows of 3, 6, 9, 12, 15 and 21 bytes; only width 4 gives a multiple of four. With both swap
// settings that makes twelve tests.
INSTANTIATE_TEST_SUITE_P(Widths, TextureWidthTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 7),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores here and needs
                           // unique names, such as Width5_Swapped.
                           return "Width" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_Swapped" : "_FileOrder");
                         });

TEST_F(TextureTest, ReloadKeepsTheObjectAtTheSameSizeAndReplacesItAtAnother) {
  TTexture texture;
  texture.LoadFromFile(WritePicture(dir, "a.png", 4, 2), false);
  const GLuint first = texture.Id;
  texture.LoadFromFile(WritePicture(dir, "b.png", 4, 2), false);
  EXPECT_EQ(texture.Id, first);
  texture.LoadFromFile(WritePicture(dir, "c.png", 6, 5), false);
  // Holds only if the old object is deleted and its name is not taken over by the replacement.
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_TRUE(glIsTexture(texture.Id));
  ExpectSize(texture, 6, 5);
}

// A camera's orientation tag does not turn the texture: a 40 x 20 picture tagged to be shown a
// quarter turn round stays 40 x 20, as stored.
TEST_F(TextureTest, OrientationTagOfAJpegIsNotApplied) {
  // cv::Mat takes rows before columns: 20 high, 40 wide. Turned by its tag it would come out 20 x
  // 40.
  cv::Mat picture(20, 40, CV_8UC3, cv::Scalar(200, 100, 50));
  std::vector<uchar> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
  const std::string path =
      dir.Write("turned.jpg", oxu::test::WithExifOrientation(std::string(jpeg.begin(), jpeg.end()), 6));
  TTexture texture;
  texture.LoadFromFile(path, false);
  ExpectSize(texture, 40, 20);
  TTexture withAlpha;
  withAlpha.LoadWithAlpha(path, path);
  ExpectSize(withAlpha, 40, 20);
}

TEST_F(TextureTest, UnreadableImageChangesNothingAndSaysWhatIsWrong) {
  const std::string missing = dir.File("missing.jpg");
  // The leading bytes are a JPEG's, so this file is recognised and fails only in the decoder,
  // unlike the text file below. The space after the last \xFF also ends the hex escape.
  const std::string corrupt = dir.Write("corrupt.jpg", "\xFF\xD8\xFF this is not a JPEG");
  std::vector<uchar> png;
  ASSERT_TRUE(cv::imencode(".png", cv::Mat(16, 16, CV_8UC3, cv::Scalar(1, 2, 3)), png));
  // The first half keeps the PNG signature, so the failure comes from decoding and not from
  // recognising the type.
  const std::string cut = dir.Write("cut.png", std::string(png.begin(), png.begin() + png.size() / 2));
  // The .png name does not help: the expected message shows that the content decides the type.
  const std::string text = dir.Write("notes.png", "not a picture\n");
  const std::string empty = dir.Write("empty.png", "");
  struct Case {
    std::string path;
    std::string reason;  // what the line says after the name
  };
  const Case cases[] = {
      {missing, "cannot be opened (No such file or directory)"},
      {corrupt, "cannot be decoded ("},
      {cut, "cannot be decoded ("},
      {text, "is not a JPEG, PNG, TIFF or BMP image"},
      {empty, "is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TTexture fresh;
    StdoutCapture capture;
    fresh.LoadFromFile(c.path, true);
    // Stopped before the checks, because gtest prints its failure reports to stdout too.
    const std::string line = capture.Stop();
    // rfind with position 0 can match only at the start, which makes this a "starts with" test;
    // the decoder's own wording after the bracket is left open.
    EXPECT_EQ(line.rfind("TTexture: cannot read image \"" + c.path + "\": " + c.reason, 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_EQ(fresh.Id, 0u) << "no garbage name for a record that never got an image";
    EXPECT_EQ(fresh.Width, 0);
    EXPECT_EQ(fresh.Height, 0);
  }
  // The other half of the rule: a record that already holds an image keeps its object, size and
  // texels when a later load fails.
  TTexture loaded;
  loaded.LoadFromFile(WritePicture(dir, "good.png", 3, 3), false);
  const GLuint id = loaded.Id;
  const auto before = ReadTextureRGBA(id);
  StdoutCapture capture;
  loaded.LoadFromFile(corrupt, false);
  capture.Stop();
  EXPECT_EQ(loaded.Id, id);
  EXPECT_EQ(loaded.Width, 3);
  EXPECT_EQ(ReadTextureRGBA(id), before);
}

TEST_F(TextureTest, UpdateAfterAWiderCreatorUploadsRgbBytes) {
  TTexture texture;
  texture.CreateRGBA(3, 1, true);
  const std::uint8_t rgb[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  // The record was last set up for four components. Had Update kept that format, the GL would read
  // 3 * 4 = 12 bytes from this array of 9.
  texture.Update(3, 1, rgb);
  EXPECT_EQ(texture.Format, static_cast<GLenum>(GL_RGB));
  const auto texels = ReadTextureRGBA(texture.Id);
  // The GL supplies full alpha, 255, for a texture without an alpha channel.
  EXPECT_EQ(texels, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255}));
}

TEST_F(TextureTest, RgbaPatternHasItsBandsAndRamps) {
  TTexture texture;
  // One row, so the texel index is x. The checks sit on both sides of each change: red steps from
  // 0 to 128 at 1000, while green, blue and alpha restart every 255, 55 and 155 texels.
  texture.CreateRGBA(2000, 1, true);
  EXPECT_EQ(texture.Components, 4);
  const auto t = ReadTextureRGBA(texture.Id);
  ASSERT_EQ(t.size(), 2000u * 4);
  EXPECT_EQ(t[999 * 4], 0);
  EXPECT_EQ(t[1000 * 4], 128);
  EXPECT_EQ(t[254 * 4 + 1], 254);
  EXPECT_EQ(t[255 * 4 + 1], 0);
  EXPECT_EQ(t[54 * 4 + 2], 54);
  EXPECT_EQ(t[55 * 4 + 2], 0);
  EXPECT_EQ(t[155 * 4 + 3], 0);
  EXPECT_EQ(t[1999 * 4 + 3], 1999 % 155);
}

// Creators whose rows are not multiples of four bytes at an odd width: every texel in place.
TEST_F(TextureTest, RgbAndBgrPatternsUploadAtOddWidths) {
  // A row takes 15 bytes, and an alignment of 4 would make the GL step 16. The ramps count on
  // across rows: texel 7 (x 2, row 1) reads 0, 7, 7 from the RGB texture and 7, 7, 0 from the BGR
  // one.
  const int width = 5, height = 3;
  TTexture rgb, bgr;
  rgb.CreateRGB(width, height, true);
  bgr.CreateBGR(width, height, true);
  const auto r = ReadTextureRGBA(rgb.Id);
  const auto b = ReadTextureRGBA(bgr.Id);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    EXPECT_EQ(r[4 * i + 0], 0);
    EXPECT_EQ(r[4 * i + 1], i % 255);
    EXPECT_EQ(r[4 * i + 2], i % 55);
    EXPECT_EQ(b[4 * i + 2], 0) << "BGR bytes land reversed";
    EXPECT_EQ(b[4 * i + 1], i % 255);
    EXPECT_EQ(b[4 * i + 0], i % 55);
  }
}

TEST_F(TextureTest, Red16PatternUploadsAtAnOddWidth) {
  TTexture texture;
  // 1001 two-byte texels make rows of 2002 bytes, which is not a multiple of four.
  texture.CreateRed16(1001, 3, true);
  EXPECT_NO_GL_ERROR();
  EXPECT_EQ(texture.Type, static_cast<GLenum>(GL_UNSIGNED_SHORT));
  EXPECT_EQ(texture.Format, static_cast<GLenum>(GL_RED));
  int w = 0, h = 0;
  ReadTextureRGBA(texture.Id, &w, &h);
  EXPECT_EQ(w, 1001);
  EXPECT_EQ(h, 3);
}

TEST_F(TextureTest, CreatorWithoutFillMakesATextureWithoutStorage) {
  TTexture texture;
  texture.CreateRGB(8, 4, false);
  EXPECT_TRUE(glIsTexture(texture.Id));
  EXPECT_EQ(texture.Width, 8);
  // Starts at -1 so that a failed query cannot look like the expected width of 0.
  int w = -1;
  glGetTextureLevelParameteriv(texture.Id, 0, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 0);
  GLint filter = 0;
  // The GL's default minifying filter needs mipmaps; with GL_LINEAR a later upload of level 0
  // alone is enough to sample from.
  glGetTextureParameteriv(texture.Id, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  glGetTextureParameteriv(texture.Id, GL_TEXTURE_WRAP_T, &filter);
  EXPECT_EQ(filter, GL_CLAMP_TO_EDGE);
}

TEST_F(TextureTest, AlphaComesFromTheAlphaImagesGreenChannel) {
  const std::string colour = WritePicture(dir, "colour.png", 3, 2);
  // OpenCV orders the scalar blue, green, red. The three values differ, so alpha taken from
  // another channel would read 7 or 3 instead of 99.
  cv::Mat alphaImage(2, 3, CV_8UC3, cv::Scalar(7, 99, 3));
  ASSERT_TRUE(cv::imwrite(dir.File("alpha.png"), alphaImage));
  TTexture texture;
  texture.LoadWithAlpha(colour, dir.File("alpha.png"));
  EXPECT_EQ(texture.Components, 4);
  EXPECT_EQ(texture.Format, static_cast<GLenum>(GL_RGBA));
  int w = 0, h = 0;
  const auto t = ReadTextureRGBA(texture.Id, &w, &h);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // Texel (x = 2, top row): the colour file's bytes in its blue, green, red order.
  EXPECT_EQ(t[2 * 4 + 0], 2 * 20 + 1);
  EXPECT_EQ(t[2 * 4 + 1], 2);
  EXPECT_EQ(t[2 * 4 + 2], 202);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(t[4 * i + 3], 99);
}

TEST_F(TextureTest, AlphaLargerThanColourLeavesTheRestBlack) {
  const std::string colour = WritePicture(dir, "small.png", 2, 1);
  cv::Mat alphaImage(4, 4, CV_8UC3, cv::Scalar(0, 50, 0));
  ASSERT_TRUE(cv::imwrite(dir.File("alpha.png"), alphaImage));
  TTexture texture;
  texture.LoadWithAlpha(colour, dir.File("alpha.png"));
  const auto t = ReadTextureRGBA(texture.Id);
  ASSERT_EQ(t.size(), 16u * 4);
  EXPECT_EQ(t[4 + 0], 21);  // second colour texel
  // The 2 x 1 colour picture covers only texels 0 and 1 of the 4 x 4 result. Bytes cannot be
  // negative, so a sum of 0 means all three channels are black.
  for (size_t i = 2; i < 16; ++i) {
    EXPECT_EQ(t[4 * i + 0] + t[4 * i + 1] + t[4 * i + 2], 0) << "texel " << i;
    EXPECT_EQ(t[4 * i + 3], 50);
  }
}

TEST_F(TextureTest, AlphaLoadWithAMissingImageChangesNothing) {
  TTexture texture;
  StdoutCapture capture;
  // The colour file is good and only the alpha file is absent, so the loader must not keep a
  // half-finished result.
  texture.LoadWithAlpha(WritePicture(dir, "colour.png", 2, 2), dir.File("none.png"));
  EXPECT_NE(capture.Stop().find("none.png"), std::string::npos);
  EXPECT_EQ(texture.Id, 0u);
  EXPECT_EQ(texture.Components, 0);
}

TEST_F(TextureTest, DeleteRemovesTheObjectAndKeepsTheFields) {
  TTexture texture;
  texture.CreateRGB(2, 2, true);
  const GLuint id = texture.Id;
  texture.Delete();
  EXPECT_FALSE(glIsTexture(id));
  // Id stays nonzero after Delete, so it cannot tell whether the object still exists.
  EXPECT_EQ(texture.Id, id);
  EXPECT_EQ(texture.Width, 2);
}

// DXT5 blocks of sizes that are and are not multiples of the 4 x 4 block.
class CompressedTextureTest : public TextureTest, public ::testing::WithParamInterface<int> {};

TEST_P(CompressedTextureTest, UploadsWholeBlocks) {
  if (!GLEW_EXT_texture_compression_s3tc) GTEST_SKIP() << "no S3TC on this driver";
  const int size = GetParam();
  const std::vector<std::uint8_t> blocks(TTexture::CompressedSize(size, size), 0x55);
  TTexture texture;
  texture.UpdateCompressed(size, size, blocks.data());
  EXPECT_NO_GL_ERROR();
  EXPECT_EQ(InternalFormat(texture.Id), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
  EXPECT_TRUE(glIsBuffer(texture.PixelBuffer));
  GLint bufferSize = 0;
  glGetNamedBufferParameteriv(texture.PixelBuffer, GL_BUFFER_SIZE, &bufferSize);
  EXPECT_EQ(bufferSize, size * size);
  // With a buffer left bound here, the GL would take the pointer of a later upload as an offset
  // into that buffer.
  EXPECT_EQ(GetInteger(GL_PIXEL_UNPACK_BUFFER_BINDING), 0);
  const GLuint first = texture.Id, firstBuffer = texture.PixelBuffer;
  texture.UpdateCompressed(size, size, blocks.data());
  EXPECT_EQ(texture.Id, first);
  // The temporary vector lives until the end of this statement, so its data outlasts the call.
  texture.UpdateCompressed(size + 4, size + 4,
                           std::vector<std::uint8_t>(TTexture::CompressedSize(size + 4, size + 4)).data());
  EXPECT_NE(texture.Id, first);
  EXPECT_FALSE(glIsBuffer(firstBuffer));
  EXPECT_NO_GL_ERROR();
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompressedTextureTest, ::testing::Values(4, 8, 6, 1));

TEST(TextureCompressedSize, CountsPartialBlocksWhole) {
  EXPECT_EQ(TTexture::CompressedSize(8, 8), 64);
  // 6 / 4 rounds up to 2 blocks each way: 4 blocks of 16 bytes, as for 8 x 8.
  EXPECT_EQ(TTexture::CompressedSize(6, 6), 64);
  EXPECT_EQ(TTexture::CompressedSize(1, 1), 16);
  EXPECT_EQ(TTexture::CompressedSize(16, 4), 64);
}

}  // namespace
