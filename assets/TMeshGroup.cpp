/*
 * Holds a mesh's vertex and index arrays in CPU memory and mirrors them into OpenGL buffers that
 * are drawn as indexed triangles. Allocate sizes the arrays and sets the counts, which
 * CreateGpuObjects then reads to size its uploads. FillBuffers uploads from the pointers it is
 * given and leaves the CPU arrays untouched. A non-zero vao is what lets FillBuffers upload and
 * Draw issue its call.
 */
#include "assets/TMeshGroup.h"

#include <GL/glew.h>

void TMeshGroup::Allocate(int32_t vertices, int32_t indexTotal, bool gpu, bool zeroFill) {
  // A negative count is taken as 0, so -5 gives zero-length arrays and a stored count of 0.
  const std::size_t v = vertices > 0 ? static_cast<std::size_t>(vertices) : 0;
  const std::size_t i = indexTotal > 0 ? static_cast<std::size_t>(indexTotal) : 0;
  if (zeroFill) {
    positions = std::make_unique<float[]>(3 * v);
    normals = std::make_unique<float[]>(3 * v);
    colours = std::make_unique<float[]>(3 * v);
    vertexValues = std::make_unique<float[]>(v);
    indices = std::make_unique<int32_t[]>(i);
  } else {
    positions = std::make_unique_for_overwrite<float[]>(3 * v);
    normals = std::make_unique_for_overwrite<float[]>(3 * v);
    colours = std::make_unique_for_overwrite<float[]>(3 * v);
    vertexValues = std::make_unique_for_overwrite<float[]>(v);
    indices = std::make_unique_for_overwrite<int32_t[]>(i);
  }
  aoDirectionSum = std::make_unique_for_overwrite<float[]>(3 * v);
  vertexCount = static_cast<int32_t>(v);
  indexCount = static_cast<int32_t>(i);
  // Comes last because CreateGpuObjects reads the arrays and counts set above.
  if (gpu) CreateGpuObjects();
}

void TMeshGroup::CreateGpuObjects() {
  // Three 4-byte floats make 12 bytes a vertex; widening first keeps 200,000,000 vertices
  // (2,400,000,000 bytes) from overflowing 32 bits on a 64-bit build.
  const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(vertexCount) * 12;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  const struct {
    uint32_t* name;
    const float* data;
    GLuint attribute;
  } streams[] = {{&vboPositions, positions.get(), 0}, {&vboNormals, normals.get(), 2}, {&vboColours, colours.get(), 3}};
  for (const auto& stream : streams) {
    glGenBuffers(1, stream.name);
    glBindBuffer(GL_ARRAY_BUFFER, *stream.name);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, stream.data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(stream.attribute);
    // The attribute remembers the buffer bound at this call, so FillBuffers can refill the same
    // buffer later without setting the pointer again.
    glVertexAttribPointer(stream.attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  glGenBuffers(1, &ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 4, indices.get(), GL_STATIC_DRAW);
  // The vertex array keeps its element buffer binding, so Draw needs to bind only vao.
  glBindVertexArray(0);
}

void TMeshGroup::FillBuffers(const float* positionData, const float* colourData, const float* normalData,
                             int32_t vertices, const int32_t* indexData, int32_t indexTotal) {
  vertexCount = vertices;
  indexCount = indexTotal;
  if (!HasGpuObjects()) return;
  const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(vertices) * 12;
  glBindVertexArray(vao);
  if (positionData != nullptr) {
    glBindBuffer(GL_ARRAY_BUFFER, vboPositions);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, positionData, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
  } else {
    // With its array disabled, the attribute supplies one constant value to every vertex instead
    // of stale buffer contents.
    glDisableVertexAttribArray(0);
  }
  if (indexData != nullptr) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexTotal) * 4, indexData, GL_STATIC_DRAW);
  }
  const struct {
    const float* data;
    uint32_t buffer;
    GLuint attribute;
  } streams[] = {{normalData, vboNormals, 2}, {colourData, vboColours, 3}};
  for (const auto& stream : streams) {
    if (stream.data != nullptr) {
      glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
      glBufferData(GL_ARRAY_BUFFER, vertexBytes, stream.data, GL_STATIC_DRAW);
      glEnableVertexAttribArray(stream.attribute);
    } else {
      glDisableVertexAttribArray(stream.attribute);
    }
  }
  glBindVertexArray(0);
}

void TMeshGroup::Draw() const {
  if (!HasGpuObjects()) return;
  glBindVertexArray(vao);
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void TMeshGroup::Release() {
  positions.reset();
  normals.reset();
  colours.reset();
  vertexValues.reset();
  aoDirectionSum.reset();
  indices.reset();
  // vao stays set, so a later Draw still runs but with zero indices, until FillBuffers records new
  // counts.
  vertexCount = 0;
  indexCount = 0;
}
