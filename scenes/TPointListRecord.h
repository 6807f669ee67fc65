// The list record the lidar ambient-occlusion scenes hold for their bake: four lists, three 64-bit
// values and a flag, all empty or zero at construction. Main thread construction, no GL.
#pragma once
#include <cstdint>
#include <vector>

#include "math/TSpline.h"
#include "math/TVector.h"

struct TPointListRecord {
  std::vector<TVector> points;
  std::vector<TSpline> curves;
  std::vector<float> values;
  std::vector<int> counts;
  int64_t first = 0;
  int64_t second = 0;
  int64_t third = 0;
  bool active = false;
};
