// RouterCollection: a numbered set of curve pairs, "c://plyexports//RouterCollection_%05d.bin". Each
// router is a path curve (smoothed on load through a tenth of its points) and a value curve of the
// same length whose points travel with the path (the lines scene takes a point's brightness from
// the first component of its value point).
//
// File (little-endian): int32 router count R, then per router int32 point count n, n x 3 float32
// path points, n x 3 float32 value points. A missing file, one whose counts do not fit its size, or
// one holding a value that is not finite (a not-a-number or an infinity) is reported with its name
// and leaves both arrays empty.
//
// CPU-only: any thread may load a collection it owns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/TSpline.h"

class RouterCollection {
 public:
  std::vector<TSpline> pathCurves;
  std::vector<TSpline> valueCurves;

  static std::string FileName(int number);
  bool Load(int number);
  bool Save(int number) const;
  // Load over the file's bytes; name is used in messages.
  bool LoadBytes(const uint8_t* data, size_t size, std::string_view name);
};
