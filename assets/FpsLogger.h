// FpsLogger: the frame-rate log every production scene writes, one text line per frame:
// time, " , ", the smoothed frame rate (default float notation), end of line. ReadFpsLog reads such
// a log back into a TSpline of (time, rate, 0) points for the plotting scene.
//
// Threads: a scene's logger is written by the render thread only; ReadFpsLog is CPU-only.
#pragma once
#include <fstream>
#include <string>

#include "math/TSpline.h"

class FpsLogger {
 public:
  std::ofstream stream;
  bool opened = false;
  float lastFps = 0.0f;

  // The first call opens (creates or truncates) the file; later calls do nothing. A file that
  // cannot be created is reported once, and the lines of the run are dropped.
  void Open(const std::string& path);
  // Rate clamped to [0, 120], time to >= 0; from 0.1 s on the rate written is the mean of the new
  // rate and the last one written.
  void Log(float time, float fps);
};

// Replaces the curve's points with the log's (time, rate, 0) pairs. As the recorder's reader did, the
// pass that meets the end of the file appends the last point once more (an empty file gives one
// point of zeros). A line that does not parse is reported with its number and ends the reading
// without a point of its own. False when the file is missing (curve left empty) or malformed.
bool ReadFpsLog(const std::string& path, TSpline& curve);
