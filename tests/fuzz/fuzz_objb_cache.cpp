// Quantized mesh cache reader.
#include "assets/TMesh.h"
#include "tests/fuzz/FuzzQuiet.h"

// Reads the bytes into an empty mesh and accepts either outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMesh mesh;
  mesh.ReadCacheBytes(data, size, "fuzz.objbcomp");
  return 0;
}
