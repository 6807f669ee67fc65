// ".ascb" point-cloud reader; a cloud that loads always makes a quantized file that reads back.
#include <cstdlib>

#include "assets/TPointCloud.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPointCloud cloud;
  if (!cloud.ReadAscbBytes(data, size, "fuzz.ascb")) return 0;
  const std::vector<uint8_t> ascb = cloud.BuildAscbBytes();
  const std::vector<uint8_t> compressed = cloud.BuildCompressedBytes();
  TPointCloud again, quantized;
  if (!again.ReadAscbBytes(ascb.data(), ascb.size(), "again.ascb") || again.count != cloud.count) std::abort();
  if (!quantized.ReadCompressedBytes(compressed.data(), compressed.size(), "fuzz.ascbcomp") ||
      quantized.count != cloud.count) {
    std::abort();
  }
  return 0;
}
