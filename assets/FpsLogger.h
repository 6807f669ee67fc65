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

// Replaces the curve's points with the log's (time, rate, 0) pairs. The text is read as a stream of
// fields: a number, any one non-blank character (the writer's comma, or any other), a number,
// again and again while every read succeeds and text is left. Each pass appends its point, also the
// pass whose reads fail: a read that fails keeps the value of the line before (0 before the first).
// So a log that ends with an end of line gives its last point twice, an empty file one point of
// zeros (named in one line), and the line at which the reading stops (reported with its number,
// when it is not the end of the file) keeps the values read on it. Numbers are read by the text-number rule
// (platform/TextNumber.h): a "nan", "inf" or number beyond the float range stops the reading at its
// line, reported with the number; the refused value never reaches the curve. False, with the curve empty, when the file
// cannot be read.
bool ReadFpsLog(const std::string& path, TSpline& curve);
