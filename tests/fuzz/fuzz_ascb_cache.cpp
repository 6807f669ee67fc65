// Quantized point-cloud reader.
#include "assets/TPointCloud.h"
#include "tests/fuzz/FuzzQuiet.h"

// Loads the input into a fresh cloud; rejecting it is no failure either.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPointCloud cloud;
  cloud.ReadCompressedBytes(data, size, "fuzz.ascbcomp");
  return 0;
}
