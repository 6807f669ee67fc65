// TMeshGroup: one GPU sub-mesh of a TMesh: CPU arrays plus a vertex array object with a position
// buffer (attribute 0), a normal buffer (attribute 2), a colour buffer (attribute 3), all three floats
// per vertex, and an element buffer of unsigned 32-bit indices, three per triangle.
//
// Threads: Allocate with gpu == false and FillBuffers on a group without GPU objects are CPU-only
// (safe on a loader thread); such a group keeps its CPU arrays and has no GPU objects until
// CreateGpuObjects + FillBuffers run on the render thread. Allocate with gpu == true,
// CreateGpuObjects, FillBuffers on a group with GPU objects, and Draw need the render thread.
// The GPU objects are never deleted (meshes live until the process ends); the CPU arrays are freed
// with the group.
#pragma once
#include <cstdint>
#include <memory>

#include "math/TMat4.h"

struct TMeshGroup {
  TMat4 model;  // row-major; identity after construction; applied by TMesh::SaveObjb
  int32_t id = 0;
  uint32_t vao = 0;
  uint32_t vboPositions = 0;
  uint32_t vboColours = 0;
  uint32_t vboNormals = 0;
  uint32_t ebo = 0;
  std::unique_ptr<float[]> normals;       // 3 x vertexCount
  std::unique_ptr<int32_t[]> indices;     // indexCount, into this group's vertices
  std::unique_ptr<float[]> positions;     // 3 x vertexCount
  std::unique_ptr<float[]> colours;       // 3 x vertexCount
  std::unique_ptr<float[]> vertexValues;  // vertexCount: the baker's per-vertex value
  // 3 x vertexCount: the ambient-occlusion baker's sum of the directions that see each vertex. It is
  // allocated with the group but never written by the loaders (its contents are unset until the
  // baker clears it), so its pages cost nothing for meshes that are never baked.
  std::unique_ptr<float[]> aoDirectionSum;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;

  // Allocates the five CPU arrays and records the counts; with gpu, also creates the GPU objects over
  // them (render thread). The arrays are zero-filled unless zeroFill is false, for a loader that
  // writes every element itself.
  void Allocate(int32_t vertexCount, int32_t indexCount, bool gpu = true, bool zeroFill = true);
  // Render thread: creates the vertex array object and the four buffers from the CPU arrays.
  void CreateGpuObjects();
  bool HasGpuObjects() const { return vao != 0; }
  // Records the counts; on a group with GPU objects also uploads the arrays given (null skips one).
  void FillBuffers(const float* positions, const float* colours, const float* normals, int32_t vertexCount,
                   const int32_t* indices, int32_t indexCount);
  // Render thread: draws indexCount indices as triangles; nothing without GPU objects.
  void Draw() const;
  // Drops the CPU arrays and counts (the GPU objects stay).
  void Release();
};
