// OBJ text loader: both passes, vertex sharing, runs, normals and (for odd-sized inputs) the CPU
// groups of its objects, which hold every triangle.
#include <cstdlib>
#include <string_view>

#include "assets/TMesh.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMesh mesh;
  mesh.mirrorVertices = 0;
  const bool groups = size % 2 == 1;
  // Every text within the model's 32-bit counts loads: malformed statements are taken as read and
  // faces outside their lists skipped. Only a number that is not finite refuses it, leaving the
  // model empty; any other refusal means the two passes disagreed on the triangles.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!mesh.LoadObjText(text.data(), size, "fuzz.obj", groups, MeshUpload::CpuOnly)) {
    if (!oxu::fuzz::HoldsARefusedNumber(text)) std::abort();
    if (mesh.objLoaded != 0 || !mesh.vertices.empty() || !mesh.indices.empty() || mesh.groupCount != 0) std::abort();
    return 0;
  }
  if (mesh.indices.size() != 3 * static_cast<size_t>(mesh.triangleCount)) std::abort();
  for (int index : mesh.indices) {
    if (index < 0 || static_cast<size_t>(index) >= mesh.vertices.size()) std::abort();
  }
  if (mesh.groupCount > TMesh::kMaxGroups) std::abort();
  // Every triangle lies in an object, and with the groups built (as many as there is room for) in
  // the group of its object: none is left out of the draws.
  if (mesh.objectStarts.empty() || mesh.objectStarts.back() != mesh.triangleCount) std::abort();
  if (mesh.triangleCount > 0 && mesh.objectStarts.front() != 0) std::abort();
  const size_t objects = mesh.objectStarts.size() - 1;
  if (groups && objects <= static_cast<size_t>(TMesh::kMaxGroups)) {
    if (mesh.groupCount != static_cast<int>(objects)) std::abort();
    size_t grouped = 0;
    for (int g = 0; g < mesh.groupCount; ++g) grouped += static_cast<size_t>(mesh.groups[g].indexCount);
    if (grouped != mesh.indices.size()) std::abort();
  }
  return 0;
}
