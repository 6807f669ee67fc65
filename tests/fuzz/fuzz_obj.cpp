// OBJ text loader: both passes, vertex sharing, runs, normals and (for odd-sized inputs) the CPU
// groups of its objects.
#include <cstdlib>

#include "assets/TMesh.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMesh mesh;
  mesh.mirrorVertices = 0;
  const bool groups = size % 2 == 1;
  if (!mesh.LoadObjText(reinterpret_cast<const char*>(data), size, "fuzz.obj", groups, MeshUpload::CpuOnly)) return 0;
  for (int index : mesh.indices) {
    if (index < 0 || static_cast<size_t>(index) >= mesh.vertices.size()) std::abort();
  }
  if (mesh.groupCount > TMesh::kMaxGroups) std::abort();
  return 0;
}
