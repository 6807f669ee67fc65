// CameraPath: a recorded camera flight read from a "try1.sav" file, made a closed loop and smoothed
// along three open TSpline curves (positions, and the two extra numbers of each record).
//
// File "try1.sav": 28-byte records up to the end of the file, little-endian, no header:
// float32 x, y, z, float64 channel 1, float64 channel 2. Loading m whole records yields m + 1
// records, the last one repeated (the recorder's reader appended it once more at the end of the
// file, and the loop closure and the scenes' record arithmetic count on it); an empty file yields one
// record of zeros, with one line naming it. A file that is not whole records, has more records than a TSpline evaluates, or
// holds a record with a value that is not finite (not a number or infinite) is reported and leaves
// the path empty; a missing file is reported and leaves it unchanged.
// Smoothing reduces each curve to n / 5 (positions), n / 10 (channel 1) or n / 20 (channel 2)
// points and resamples it back to n; a curve too short to be reduced to the 4 points a resampling
// needs is fitted to the records unsmoothed, so every curve always holds n points.
//
// CPU-only: any thread may load a path it owns.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "math/TSpline.h"
#include "math/TVector.h"

class CameraPath {
 public:
  static constexpr int kRecordBytes = 28;
  static constexpr int kMaxRecords = 32768;

  std::vector<TVector> positions;
  std::vector<double> channel1;  // smoothed by Load
  std::vector<double> channel2;  // smoothed by Load
  TSpline positionCurve;
  TSpline channel1Curve;
  TSpline channel2Curve;

  bool Load(const char* path);
  bool Save(const char* path) const;
  // Load over the file's bytes; name is used in messages.
  bool LoadBytes(const uint8_t* data, size_t size, std::string_view name);
};
