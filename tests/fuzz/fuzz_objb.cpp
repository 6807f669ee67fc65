// ".objb" reader: any bytes either load or are rejected; a mesh that loads with a finite box (the
// only kind the loader writes a cache for) always makes a cache that reads back with the same counts.
#include <cstdlib>

#include "assets/TMesh.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMesh mesh;
  if (!mesh.ReadObjbBytes(data, size, "fuzz.objb", 1.0f)) return 0;
  const float box[6] = {mesh.bbMin.x, mesh.bbMin.y, mesh.bbMin.z, mesh.bbMax.x, mesh.bbMax.y, mesh.bbMax.z};
  if (!QuantizableBox(box)) return 0;
  const std::vector<uint8_t> cache = mesh.BuildCacheBytes();
  TMesh cached;
  if (!cached.ReadCacheBytes(cache.data(), cache.size(), "fuzz.objbcomp") || cached.groupCount != mesh.groupCount) {
    std::abort();
  }
  for (int g = 0; g < mesh.groupCount; ++g) {
    if (cached.groups[g].vertexCount != mesh.groups[g].vertexCount) std::abort();
  }
  return 0;
}
