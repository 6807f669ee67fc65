// Router-collection reader with its resampling.
#include "assets/RouterCollection.h"
#include "tests/fuzz/FuzzQuiet.h"

// Reads the bytes into a new collection and asserts nothing, so malformed input may be refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RouterCollection routers;
  routers.LoadBytes(data, size, "RouterCollection_00000.bin");
  return 0;
}
