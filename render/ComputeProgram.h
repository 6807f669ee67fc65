// What the two compute-particle objects (TComputeShader, ParticleComputeShader) share: building a
// compute program from its source text with the console log, the RGBA32F image textures of the
// particle grid, the sampler bindings, and a pass with the memory barriers around it. Render thread only.
#pragma once

#include <GL/glew.h>

#include <optional>
#include <string>

namespace oxu {

// Barriers around a compute pass. On entry: earlier shader writes that the pass reads as storage,
// images or textures. On exit: everything the pass wrote, for each way the frame reads it next (the
// particle buffer as vertex attributes, the image textures by texture fetch or image access, storage
// reads, and read-back by mapping).
constexpr GLbitfield kComputePassEntryBarriers =
    GL_SHADER_STORAGE_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT;
constexpr GLbitfield kComputePassResultBarriers =
    GL_SHADER_STORAGE_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT |
    GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT;

// Prints "Computer shader: <path>", compiles text as a GL_COMPUTE_SHADER (no source when there is no
// text, so the compile fails and its log says so), links it into a new program, prints the shader's
// info log (up to 7000 characters, an empty line when empty) and returns the program. The statuses
// are not acted on.
GLuint BuildComputeProgram(const std::string& path, const std::optional<std::string>& text);

// A new GL_RGBA32F texture of width x height with nearest filtering and no data, bound on texture
// unit `textureUnit` (left active) and to image unit `imageUnit` (level 0, not layered, write-only).
GLuint CreateGridImage(int textureUnit, GLuint imageUnit, int width, int height);

// Binds texture on texture unit `textureUnit` (left active) and to image unit `imageUnit` as
// CreateGridImage does.
void BindGridImage(int textureUnit, GLuint imageUnit, GLuint texture);

// Work groups per axis of a pass over a grid of this width: width / 16, none below 16.
inline int ComputeGroupsPerAxis(int width) { return width > 0 ? width / 16 : 0; }

// One pass of the current program over a grid of this width: ComputeGroupsPerAxis(width) groups on
// x and y, one on z, between the entry and result barriers.
void DispatchComputePass(int width);

// Looks name up in program, makes GL_TEXTURE0 + unit active (left so), binds texture to target there
// and sets the sampler to unit in the current program. The matrix mode is left alone.
void BindSamplerTexture(GLuint program, GLenum target, int unit, const std::string& name, GLuint texture);

}  // namespace oxu
