#include "assets/FpsLogger.h"

#include <cctype>
#include <cerrno>
#include <vector>

#include "assets/BinaryReader.h"
#include "platform/Paths.h"
#include "platform/TextNumber.h"

void FpsLogger::Open(const std::string& path) {
  if (opened) return;
  opened = true;
  errno = 0;
  stream.open(oxu::ResolvePath(path), std::ios::out | std::ios::trunc);
  if (!stream.is_open()) {
    oxu::ReportLoadError("Frame-rate log", path,
                         "cannot be created (" + oxu::ErrorCause(errno) + "); this run is not logged");
  }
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

namespace {

// The log's text as the stream of fields ReadFpsLog walks; blanks (line ends included) separate
// fields. A read that fails leaves its output as it was.
struct FieldReader {
  const char* p;
  const char* end;
  int line = 1;  // the line p is on

  // Skips blanks; false at the end of the text.
  bool SkipBlanks() {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) {
      if (*p == '\n') ++line;
      ++p;
    }
    return p < end;
  }
  // For the last ReadNumber that failed on a number no float holds, its description; else "".
  std::string refused = {};
  bool ReadNumber(float& out) {
    refused.clear();
    if (!SkipBlanks()) return false;
    const oxu::TextFloat read = oxu::ReadTextFloat(p, end);
    if (read.Refused()) refused = oxu::DescribeRefusedNumber(p, read);
    if (!read.Read()) return false;
    out = read.value;
    p = read.end;
    return true;
  }
  bool ReadSeparator() {
    if (!SkipBlanks()) return false;
    ++p;
    return true;
  }
};

}  // namespace

bool ReadFpsLog(const std::string& path, TSpline& curve) {
  curve.Reset();
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!oxu::ReadWholeFile(path, bytes, &reason)) {
    oxu::ReportLoadError("Frame-rate log", path, reason);
    return false;
  }
  FieldReader in{reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size()};
  float t = 0, f = 0;
  int pairs = 0;
  for (;;) {
    const bool more = in.SkipBlanks();
    const int line = in.line;
    const bool read = in.ReadNumber(t) && in.ReadSeparator() && in.ReadNumber(f);
    curve.AddPoint(TVector(t, f, 0));
    if (!read) {
      if (!in.refused.empty()) {
        oxu::ReportLoadError("Frame-rate log", path,
                             "line " + std::to_string(in.line) + ": " + in.refused + "; the reading stops there");
      } else if (more) {
        oxu::ReportLoadError("Frame-rate log", path,
                             "line " + std::to_string(line) + " does not read as \"time , rate\"; the reading stops there");
      } else if (pairs == 0) {
        // A log a scene opened and wrote no frame into: it plots as one point of zeros.
        oxu::ReportLoadError("Frame-rate log", path, "holds no frames");
      }
      break;
    }
    ++pairs;
    if (in.p == in.end) break;
  }
  return true;
}
