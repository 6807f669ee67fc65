// Small GL helpers of the scene program tests: build statuses, float textures, and storage buffers
// filled and read back as records of four floats. Test thread only, with the test context current.
#pragma once
#include <GL/glew.h>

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
