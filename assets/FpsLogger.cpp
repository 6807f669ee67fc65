#include "assets/FpsLogger.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "assets/BinaryReader.h"
#include "platform/Paths.h"

void FpsLogger::Open(const std::string& path) {
  if (opened) return;
  opened = true;
  stream.open(oxu::ResolvePath(path), std::ios::out | std::ios::trunc);
  if (!stream.is_open()) oxu::ReportLoadError("Frame-rate log", path, "cannot be created; this run is not logged");
}

void FpsLogger::Log(float time, float fps) {
  if (fps > 120) fps = 120;
  if (fps < 0) fps = 0;
  if (time < 0) time = 0;
  float written = fps;
  if (static_cast<double>(time) >= 0.1) {
    written = static_cast<float>(static_cast<double>(lastFps - fps) * 0.5 + fps);
  }
  lastFps = written;
  stream << time << " , " << written << std::endl;
}

bool ReadFpsLog(const std::string& path, TSpline& curve) {
  curve.Reset();
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!oxu::ReadWholeFile(path, bytes, &reason)) {
    oxu::ReportLoadError("Frame-rate log", path, reason);
    return false;
  }
  const std::string content(bytes.begin(), bytes.end());
  std::istringstream in(content);
  float t = 0, f = 0;
  int line = 0;
  bool any = false;
  std::string text;
  while (std::getline(in, text)) {
    ++line;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream fields(text);
    char comma = 0;
    float time, rate;
    std::string rest;
    if (!(fields >> time >> comma >> rate) || comma != ',' || (fields >> rest)) {
      oxu::ReportLoadError("Frame-rate log", path, "line " + std::to_string(line) + " is not \"time , rate\"");
      return false;
    }
    t = time;
    f = rate;
    any = true;
    curve.AddPoint(TVector(t, f, 0));
  }
  // The recorder's reader met the end of the file only on a pass after the last number when the
  // file ended in white space, and appended that pass's (unchanged) values once more.
  const bool endsInSpace = !content.empty() && std::isspace(static_cast<unsigned char>(content.back()));
  if (!any || endsInSpace) curve.AddPoint(TVector(t, f, 0));
  return true;
}
