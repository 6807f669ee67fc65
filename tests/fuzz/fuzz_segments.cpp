// Segment-mesh reader: counts bound by the bytes, every index checked.
#include "assets/SegmentFile.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TVector> vertices;
  std::vector<int32_t> indices;
  if (oxu::ReadSegmentBytes(data, size, "Segment_00000.bin", vertices, indices)) {
    for (int32_t i : indices) {
      if (i < 0 || static_cast<size_t>(i) >= vertices.size()) __builtin_trap();
    }
  }
  return 0;
}
