/*
 * Fills one GL texture from decoded images, caller pixels, generated patterns or DXT5 blocks. A
 * non-zero Width or Height stands for an existing texture: both update paths compare them with the
 * new size, keep the object on a match and otherwise delete it and make another. Creation leaves
 * the new object bound, so an image can be specified straight afterwards. The two upload methods
 * bind Id themselves and read the stored size, which must therefore be set first.
 */
#include "render/TTexture.h"

#include <cstdint>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "render/ImageFile.h"

namespace {

// Acts on whatever is bound to GL_TEXTURE_2D, so bind first. GL's default minifying filter expects
// mipmaps; with only level 0 specified, the texture would be incomplete without GL_LINEAR here.
void SetSamplingParameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Uploads level 0 from tightly packed rows. The GL's default alignment of 4 would read rows whose
// length is not a multiple of 4 (3 x width for RGB) with padding the memory does not have.
void TexImageTight(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                   const void* pixels) {
  // An RGB row 5 texels wide has 15 bytes; at alignment 4 the GL would step 16 and skew each
  // following row.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// 8-bit, 3-channel pixels of an image file with contiguous rows, or an empty image (with one line
// naming the file and what is wrong with it) when it cannot be decoded.
cv::Mat ReadColourImage(const std::string& path) {
  std::string what;
  cv::Mat image = oxu::ReadImageFile(path, oxu::ImageChannels::Colour, &what);
  if (image.empty() || image.type() != CV_8UC3) {
    // The reader may leave no reason, for instance when an image decodes to another pixel type, so
    // a general text stands in.
    std::printf("TTexture: cannot read image \"%s\": %s\n", path.c_str(), what.empty() ? "cannot be decoded" : what.c_str());
    std::fflush(stdout);
    return cv::Mat();
  }
  return image;
}

// Texels 0 to 999 give 0, 1000 to 1999 give 128, 2000 starts at 0 again.
std::uint8_t PatternBand(size_t i) { return static_cast<std::uint8_t>(128 * ((i / 1000) % 2)); }

}  // namespace

void TTexture::CreateObject() {
  glGenTextures(1, &Id);
  glBindTexture(GL_TEXTURE_2D, Id);
  SetSamplingParameters();
}

void TTexture::LoadFromFile(std::string path, bool swapRedBlue) {
  cv::Mat image = ReadColourImage(path);
  if (image.empty()) return;
  // OpenCV decodes colour as blue, green, red; this reorders the bytes in place before they are
  // declared as RGB.
  if (swapRedBlue) cv::cvtColor(image, image, cv::COLOR_BGR2RGB);
  Update(image.cols, image.rows, image.data);
}

void TTexture::Update(int width, int height, const void* pixels) {
  // The non-zero test keeps a fresh record, whose size is 0 x 0, from counting as a match before
  // an object exists.
  const bool reuse = (Width != 0 || Height != 0) && width == Width && height == Height;
  if (!reuse) {
    // The old name must go before CreateObject overwrites Id, or nothing could delete that texture
    // any more.
    if (Width != 0 || Height != 0) glDeleteTextures(1, &Id);
    Width = width;
    Height = height;
  }
  // The pixels are RGB bytes whatever a creator stored before: uploading them with a wider stored
  // format (RGBA, 16-bit) would read past their end.
  Components = 3;
  Type = GL_UNSIGNED_BYTE;
  Format = GL_RGB;
  if (!reuse) CreateObject();
  Upload(pixels);
}

void TTexture::Upload(const void* pixels) {
  glBindTexture(GL_TEXTURE_2D, Id);
  SetSamplingParameters();
  TexImageTight(Components, Width, Height, Format, Type, pixels);
}

void TTexture::LoadWithAlpha(std::string colourPath, std::string alphaPath) {
  const cv::Mat colour = ReadColourImage(colourPath);
  const cv::Mat alpha = ReadColourImage(alphaPath);
  if (colour.empty() || alpha.empty()) return;
  Width = alpha.cols;
  Height = alpha.rows;
  Components = 4;
  Type = GL_UNSIGNED_BYTE;
  Format = GL_RGBA;
  CreateObject();
  // Widened before multiplying, so large images do not overflow int.
  const size_t texels = static_cast<size_t>(Width) * Height;
  const size_t colourBytes = colour.total() * 3;
  std::vector<std::uint8_t> rgba(texels * 4, 0);
  for (size_t i = 0; i < texels; ++i) {
    // Both images are walked with one linear index, so their rows line up only when the widths
    // agree. With a 4 x 4 alpha and a 4 x 2 colour image colourBytes is 24: texel 7 reads bytes 21
    // to 23, and from texel 8 on the colour stays at the zeros the vector began with.
    if (3 * i + 2 < colourBytes) {
      rgba[4 * i + 0] = colour.data[3 * i + 0];
      rgba[4 * i + 1] = colour.data[3 * i + 1];
      rgba[4 * i + 2] = colour.data[3 * i + 2];
    }
    rgba[4 * i + 3] = alpha.data[3 * i + 1];
  }
  TexImageTight(4, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

void TTexture::Delete() { glDeleteTextures(1, &Id); }

// The channel count serves both as the GL internal format and as the bytes per texel. It must not
// exceed 4, the length of the pattern array.
void TTexture::CreateBytePattern(int width, int height, bool fill, int channels, GLenum format) {
  Width = width;
  Height = height;
  Components = channels;
  Type = GL_UNSIGNED_BYTE;
  Format = format;
  CreateObject();
  if (!fill) return;
  const size_t texels = static_cast<size_t>(width) * height;
  const size_t stride = static_cast<size_t>(channels);
  std::vector<std::uint8_t> bytes(texels * stride);
  for (size_t i = 0; i < texels; ++i) {
    // Texel 1300, for example, gets 128, 25, 35 and 60; three-channel textures drop the last.
    const std::uint8_t pattern[4] = {PatternBand(i), static_cast<std::uint8_t>(i % 255),
                                     static_cast<std::uint8_t>(i % 55), static_cast<std::uint8_t>(i % 155)};
    for (size_t c = 0; c < stride; ++c) bytes[stride * i + c] = pattern[c];
  }
  TexImageTight(channels, width, height, format, GL_UNSIGNED_BYTE, bytes.data());
}

void TTexture::CreateBGR(int width, int height, bool fill) { CreateBytePattern(width, height, fill, 3, GL_BGR); }

void TTexture::CreateRGB(int width, int height, bool fill) { CreateBytePattern(width, height, fill, 3, GL_RGB); }

void TTexture::CreateRGBA(int width, int height, bool fill) { CreateBytePattern(width, height, fill, 4, GL_RGBA); }

void TTexture::CreateRed16(int width, int height, bool fill) {
  Width = width;
  Height = height;
  Components = 3;
  Type = GL_UNSIGNED_SHORT;
  Format = GL_RED;
  CreateObject();
  if (!fill) return;
  const size_t texels = static_cast<size_t>(width) * height;
  std::vector<std::uint16_t> values(texels);
  // The band value is widened, not rescaled: 128 out of 65535 is close to black.
  for (size_t i = 0; i < texels; ++i) values[i] = PatternBand(i);
  TexImageTight(1, width, height, GL_RED, GL_UNSIGNED_SHORT, values.data());
}

int TTexture::CompressedSize(int width, int height) {
  return ((width + 3) / 4) * ((height + 3) / 4) * 16;
}

void TTexture::CreateCompressed(int width, int height) {
  glGenBuffersARB(1, &PixelBuffer);
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, PixelBuffer);
  // The null pointer reserves the storage and leaves its contents undefined.
  glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, static_cast<GLsizeiptrARB>(width) * height, nullptr,
                  GL_STREAM_DRAW_ARB);
  // While an unpack buffer is bound, the GL takes pixel pointers as offsets into it, so later
  // uploads from client memory depend on this unbinding.
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
  Width = width;
  Height = height;
  Components = 3;
  Type = GL_UNSIGNED_BYTE;
  Format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  CreateObject();
}

void TTexture::UpdateCompressed(int width, int height, const void* data) {
  if (Width != 0 || Height != 0) {
    if (width == Width && height == Height) {
      Format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      UploadCompressed(data);
      return;
    }
    glDeleteTextures(1, &Id);
    // The buffer is never read by an upload; a size change would otherwise leave one behind each time.
    glDeleteBuffersARB(1, &PixelBuffer);
    PixelBuffer = 0;
  }
  // Stores the new size, from which UploadCompressed works out how many bytes to read.
  CreateCompressed(width, height);
  UploadCompressed(data);
}

// The data must hold at least CompressedSize(Width, Height) bytes. A 10 x 5 level has 3 x 2
// blocks, hence 96 bytes.
void TTexture::UploadCompressed(const void* data) {
  glBindTexture(GL_TEXTURE_2D, Id);
  SetSamplingParameters();
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, Width, Height, 0,
                         CompressedSize(Width, Height), data);
}
