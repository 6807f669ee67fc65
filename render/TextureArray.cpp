/*
 * Gathers equally sized 2-D textures of one format into a new array texture, one layer each, by
 * copying inside the GL. All sources are checked before anything is created, so a rejected input
 * leaves no object behind. Errors from creation and copying are collected in one check at the end,
 * which deletes the array again on failure.
 */
#include "render/TextureArray.h"

#include <string>

namespace oxu {
namespace {

struct Level {
  GLint width = 0, height = 0, format = 0;
};

// Queries by name, so no binding changes. Values the GL does not write stay 0, which the caller
// treats as an empty texture.
Level LevelZero(GLuint texture) {
  Level level;
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &level.width);
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &level.height);
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.format);
  return level;
}

// A texture made with an unsized format reports that format, which immutable storage does not
// take and a copy only matches with the same unsized format: such arrays are made the same way.
bool Unsized(GLint format) { return format == GL_RGBA || format == GL_RGB; }

// Returning 0 lets a caller report and leave in one statement; a null error pointer just drops the
// text.
GLuint Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return 0;
}

}  // namespace

// On success the caller owns the returned name, and error is not written.
GLuint CopyIntoTextureArray(const GLuint* textures, int count, std::string* error) {
  if (!textures || count <= 0) return Fail(error, "no textures to copy");
  // Discards errors left by earlier GL calls, which the checks below would otherwise blame on this
  // function.
  while (glGetError() != GL_NO_ERROR) {
  }
  Level first;
  for (int k = 0; k < count; ++k) {
    // glIsTexture is also false for a name that was generated but never bound.
    if (textures[k] == 0 || !glIsTexture(textures[k])) {
      return Fail(error, "texture " + std::to_string(k) + " does not exist");
    }
    const Level level = LevelZero(textures[k]);
    if (k == 0) first = level;
    if (level.width <= 0 || level.height <= 0) return Fail(error, "texture " + std::to_string(k) + " is empty");
    if (level.width != first.width || level.height != first.height || level.format != first.format) {
      return Fail(error, "texture " + std::to_string(k) + " is " + std::to_string(level.width) + " x " +
                             std::to_string(level.height) + " in format " + std::to_string(level.format) +
                             ", texture 0 is " + std::to_string(first.width) + " x " +
                             std::to_string(first.height) + " in format " + std::to_string(first.format));
    }
  }
  if (glGetError() != GL_NO_ERROR) return Fail(error, "the textures cannot be queried");

  GLuint array = 0;
  glGenTextures(1, &array);
  glBindTexture(GL_TEXTURE_2D_ARRAY, array);
  if (Unsized(first.format)) {
    // GL_RGB and GL_RGBA are valid both as internal and as pixel format, so one value fills both
    // arguments.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, first.format, first.width, first.height, count, 0,
                 static_cast<GLenum>(first.format), GL_UNSIGNED_BYTE, nullptr);
    // Mutable storage does not fix its level count. This limit and the non-mipmap filter below
    // make the array complete, which glCopyImageSubData requires, so both precede the copies.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
  } else {
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, static_cast<GLenum>(first.format), first.width, first.height, count);
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  for (int k = 0; k < count; ++k) {
    // The k after the destination's x and y is its z offset, so texture k becomes layer k.
    glCopyImageSubData(textures[k], GL_TEXTURE_2D, 0, 0, 0, 0, array, GL_TEXTURE_2D_ARRAY, 0, 0, 0, k,
                       first.width, first.height, 1);
  }
  const GLenum status = glGetError();
  if (status != GL_NO_ERROR) {
    glDeleteTextures(1, &array);
    return Fail(error, "the GL could not make a " + std::to_string(first.width) + " x " +
                           std::to_string(first.height) + " x " + std::to_string(count) +
                           " array (GL error " + std::to_string(status) + ")");
  }
  return array;
}

}  // namespace oxu
