/*
 * Turns the records of a flight into three lists of equal length and fits a smoothed curve to
 * each. Loading checks the byte count, the record count and each value, repeats the last record,
 * bends the tail towards the start and only then fits, so the curves see the closed loop. The
 * channel lists take back their smoothed values, while positions stay unsmoothed beside their
 * curve. Saving writes the lists, not the curves.
 */
#include "assets/CameraPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/BinaryReader.h"

namespace {

constexpr int kMinResamplePoints = 4;

// An open curve through the points, reduced to `reduced` points and resampled back to as many as
// it had: the smoothing. A curve that cannot be reduced to a resamplable size stays as given.
void FitSmoothed(TSpline& curve, const std::vector<TVector>& points, int reduced) {
  TSpline fitted;
  fitted.SetClosed(false);
  for (const TVector& p : points) fitted.AddPoint(p);
  const int n = static_cast<int>(points.size());
  // With n = 19 positions, 19 / 5 gives 3 and the curve keeps the given points; with n = 20 it
  // gives 4 and is smoothed.
  if (reduced >= kMinResamplePoints) {
    fitted.Resample(reduced, 3);
    fitted.Resample(n, 3);
  }
  curve.Assign(fitted);
}

// Makes each value the y of a point whose x is its index, so a list of numbers can share the
// smoothing of positions, then copies the curve's y back into values. Both ways pass through
// TVector, so the doubles are narrowed to float on the way in.
void FitChannel(TSpline& curve, std::vector<double>& values, double divisor) {
  const int n = static_cast<int>(values.size());
  std::vector<TVector> points;
  points.reserve(values.size());
  for (int i = 0; i < n; ++i) points.emplace_back(static_cast<float>(i), static_cast<float>(values[static_cast<size_t>(i)]), 0.0f);
  FitSmoothed(curve, points, static_cast<int>(n / divisor));
  for (int i = 0; i < n && i < curve.count; ++i) values[static_cast<size_t>(i)] = curve.points[static_cast<size_t>(i)].y;
}

}  // namespace

bool CameraPath::LoadBytes(const uint8_t* data, size_t size, std::string_view name) {
  positions.clear();
  channel1.clear();
  channel2.clear();
  positionCurve.Reset();
  channel1Curve.Reset();
  channel2Curve.Reset();
  if (size % kRecordBytes != 0) {
    oxu::ReportLoadError("Camera path", name, std::to_string(size) + " bytes are not whole 28-byte records");
    return false;
  }
  const size_t whole = size / kRecordBytes;
  // It loads (a still path), and the line tells it from a recorded one.
  if (whole == 0) oxu::ReportLoadError("Camera path", name, "holds no records");
  // The repeated record counts towards the limit: 32767 stored records pass, 32768 do not. The
  // bound also keeps the later int counts in range.
  if (whole + 1 > static_cast<size_t>(kMaxRecords)) {
    oxu::ReportLoadError("Camera path", name, std::to_string(whole) + " records, more than the " +
                                                  std::to_string(kMaxRecords - 1) + " a path holds");
    return false;
  }
  oxu::BinaryReader in(data, size);
  // Declared outside the loop so that the last record's values are still there to be repeated
  // after it.
  float x = 0, y = 0, z = 0;
  double first = 0, second = 0;
  for (size_t r = 0; r < whole; ++r) {
    // The results need no test: 3 x 4 + 2 x 8 bytes make one 28-byte record, and the size was
    // found to be a whole number of them.
    in.Read(x);
    in.Read(y);
    in.Read(z);
    in.Read(first);
    in.Read(second);
    // A not-a-number or an infinity would spread through the smoothing into every curve point.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(first) || !std::isfinite(second)) {
      // The curves are fitted only after the last record has passed, so emptying the lists is
      // enough here.
      positions.clear();
      channel1.clear();
      channel2.clear();
      oxu::ReportLoadError("Camera path", name, "record " + std::to_string(r) + " holds a value that is not finite");
      return false;
    }
    positions.emplace_back(x, y, z);
    channel1.push_back(first);
    channel2.push_back(second);
  }
  // The record of the pass that met the end of the file: the last one again (zeros for an empty file).
  positions.emplace_back(x, y, z);
  channel1.push_back(first);
  channel2.push_back(second);

  const int n = static_cast<int>(positions.size());
  if (n > 5) {
    // The last six entries run in a straight line from entry n - 6 towards entry 0. With n = 10,
    // entries 4 to 9 get the weights 0, 1/6, ... 5/6, so the last one stops a sixth short and the
    // wrap to entry 0 makes the final step. With n = 6, s is 0 and all six become the first
    // record.
    const size_t s = static_cast<size_t>(n - 6);
    const TVector start = positions[s];
    const double startFirst = channel1[s], startSecond = channel2[s];
    for (int k = 0; k < 6; ++k) {
      const double f = k / 6.0;
      TVector& p = positions[s + static_cast<size_t>(k)];
      p.x = static_cast<float>(start.x + (static_cast<double>(positions[0].x) - start.x) * f);
      p.y = static_cast<float>(start.y + (static_cast<double>(positions[0].y) - start.y) * f);
      p.z = static_cast<float>(start.z + (static_cast<double>(positions[0].z) - start.z) * f);
      channel1[s + static_cast<size_t>(k)] = startFirst + (channel1[0] - startFirst) * f;
      channel2[s + static_cast<size_t>(k)] = startSecond + (channel2[0] - startSecond) * f;
    }
  }
  FitSmoothed(positionCurve, positions, static_cast<int>(n / 5.0));
  FitChannel(channel2Curve, channel2, 20.0);
  FitChannel(channel1Curve, channel1, 10.0);
  return true;
}

bool CameraPath::Load(const char* path) {
  std::vector<uint8_t> bytes;
  std::string reason;
  // The read comes before LoadBytes, which does the clearing, so a failed read leaves the loaded
  // path alone.
  if (!oxu::ReadWholeFile(path, bytes, &reason)) {
    oxu::ReportLoadError("Camera path", path, reason);
    return false;
  }
  return LoadBytes(bytes.data(), bytes.size(), path);
}

bool CameraPath::Save(const char* path) const {
  oxu::BinaryWriter out;
  // The lists are public and may differ in length; only records complete in all three are written.
  const size_t n = std::min({positions.size(), channel1.size(), channel2.size()});
  for (size_t i = 0; i < n; ++i) {
    out.Write(positions[i].x);
    out.Write(positions[i].y);
    out.Write(positions[i].z);
    out.Write(channel1[i]);
    out.Write(channel2[i]);
  }
  std::string reason;
  if (!oxu::WriteWholeFileAtomically(path, out.Bytes(), &reason)) {
    oxu::ReportLoadError("Camera path save", path, reason);
    return false;
  }
  return true;
}
