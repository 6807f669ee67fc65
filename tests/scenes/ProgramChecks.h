// Small GL helpers of the scene program tests: build statuses, float textures, small curl and
// Voronoi fields, and storage buffers filled and read back as records of four floats. Test thread only, with the test context current.
#pragma once
#include <GL/glew.h>

#include <functional>
#include <vector>

namespace oxu::test {

inline GLint LinkStatus(GLuint program) {
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status;
}

inline GLint CompileStatus(GLuint shader) {
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status;
}

// An RGBA32F texture of width x height from rgba, nearest filtering.
inline GLuint FloatTexture(int width, int height, const std::vector<float>& rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// A 3-D curl field of one vector per texel, 8 texels a side, nearest filtering.
inline GLuint CurlField(const std::function<void(int, int, int, float*)>& vector) {
  std::vector<float> texels(8 * 8 * 8 * 3);
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) vector(x, y, z, &texels[3 * ((z * 8 + y) * 8 + x)]);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_3D, texture);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, 8, 8, 8, 0, GL_RGB, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// A Voronoi map of 16 x 16 visiting-order values (as the reader stores them, x 0.0001).
inline GLuint VoronoiMap(const std::function<float(int, int)>& order) {
  std::vector<float> texels(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) texels[y * 16 + x] = order(x, y) * 0.0001f;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R16F, 16, 16, 0, GL_RED, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// The first count records of a storage buffer.
inline std::vector<float> ReadRecords(GLuint buffer, int count) {
  std::vector<float> values(static_cast<size_t>(count) * 4);
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
  glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data());
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  return values;
}

// Sets every float of the first count records to value.
inline void FillBuffer(GLuint buffer, int count, float value) {
  std::vector<float> values(static_cast<size_t>(count) * 4, value);
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
  glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data());
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

}  // namespace oxu::test
