// "try1.sav" camera-path reader with its loop closure and smoothing; every loaded path has curves
// holding one point per record.
#include <cstdlib>

#include "assets/CameraPath.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CameraPath path;
  if (!path.LoadBytes(data, size, "try1.sav")) return 0;
  const int n = static_cast<int>(path.positions.size());
  if (path.positionCurve.count != n || path.channel1Curve.count != n || path.channel2Curve.count != n) std::abort();
  TVector out;
  path.positionCurve.Evaluate(static_cast<float>(n) * 0.5f, &out);
  return 0;
}
