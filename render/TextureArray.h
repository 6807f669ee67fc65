#pragma once
// Layers of one 2-D array texture copied from separate 2-D textures on the GL side (no trip through
// the CPU). Programs that pick one of several same-sized textures per invocation read them as layers
// of the array: one fetch instead of one per texture and a select.
#include <GL/glew.h>

#include <string>

namespace oxu {

// A new GL_TEXTURE_2D_ARRAY with `count` layers of level 0 of `textures` (layer k from textures[k]),
// nearest filtering and clamped edges; its storage format is that of textures[0] (textures made with
// the unsized GL_RGBA or GL_RGB give an array made with that format: 8 bits per channel). Every
// texture must exist, be complete (one level and a filter without mipmaps will do) and share that
// size and format. Returns 0 and says why in `error` (when given) otherwise, or when the GL cannot
// make the array; nothing is left allocated then. Leaves texture unit 0's array binding at 0.
GLuint CopyIntoTextureArray(const GLuint* textures, int count, std::string* error = nullptr);

}  // namespace oxu
