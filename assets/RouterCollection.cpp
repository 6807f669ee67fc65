/*
 * Reads and writes numbered binary files that hold pairs of curves. LoadBytes is the one parser:
 * RouterCollection::Load fetches a file and passes its bytes on, and RouterCollectionFiles::Load
 * wraps that in memos so a bad file is not read on each call. After a successful load the two
 * lists have equal length and pair up by index. Save writes the points as they stand in memory, so
 * a path that was loaded is saved in its smoothed form.
 */
#include "assets/RouterCollection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "assets/BinaryReader.h"
#include "platform/Paths.h"

std::string RouterCollection::FileName(int number) {
  char name[96];
  // Number 7 gives RouterCollection_00007.bin; a number of more than five digits keeps them all.
  std::snprintf(name, sizeof name, "%sRouterCollection_%05d.bin", kFolder, number);
  return name;
}

bool RouterCollection::LoadBytes(const uint8_t* data, size_t size, std::string_view name) {
  pathCurves.clear();
  valueCurves.clear();
  oxu::BinaryReader in(data, size);
  auto fail = [&](const std::string& reason) {
    oxu::ReportLoadError("Router collection", name, reason);
    pathCurves.clear();
    valueCurves.clear();
    return false;
  };
  int32_t routers = 0;
  if (!in.Read(routers)) return fail("shorter than its 4-byte router count");
  // Every router takes at least its 4-byte point count.
  if (routers < 0 || !in.Fits(static_cast<uint64_t>(routers), 4)) {
    return fail("router count " + std::to_string(routers) + " does not fit the file's " + std::to_string(size) + " bytes");
  }
  for (int32_t r = 0; r < routers; ++r) {
    int32_t n = 0;
    if (!in.Read(n)) return fail("router " + std::to_string(r) + ": file ends before its point count");
    // A point takes 24 bytes: three 4-byte floats in the path curve and three in the value curve.
    // 10 points therefore need 240 bytes. Checking both curves at once, before the resize, keeps a
    // damaged count from causing a huge allocation and means the coordinate reads below cannot run
    // short, so their results are not tested.
    if (n < 0 || !in.Fits(static_cast<uint64_t>(n), 24)) {
      return fail("router " + std::to_string(r) + ": " + std::to_string(n) + " points do not fit the " +
                  std::to_string(in.Remaining()) + " bytes left");
    }
    TSpline path, values;
    // The file stores all of a router's path points before its value points, so the order of this
    // pair is part of the format.
    for (TSpline* curve : {&path, &values}) {
      curve->points.resize(static_cast<size_t>(n));
      for (size_t i = 0; i < curve->points.size(); ++i) {
        TVector& p = curve->points[i];
        in.Read(p.x);
        in.Read(p.y);
        in.Read(p.z);
        // One such point would spread through the smoothing into the whole curve.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
          return fail("router " + std::to_string(r) + ": point " + std::to_string(i) + " of its " +
                      (curve == &path ? "path" : "value") + " curve holds a value that is not finite");
        }
      }
      curve->count = n;
    }
    // The first pass drops fine detail and the second brings the count back to n, so that path
    // point i still matches value point i. For n = 100 the path goes from 100 points to 10 and
    // back to 100.
    path.Resample(n / 10, 3);
    path.Resample(n, 3);
    pathCurves.push_back(path);
    values.Resample(n, 3);
    valueCurves.push_back(values);
  }
  // An empty collection counts as loaded here; RouterCollectionFiles::Load turns it into a
  // failure.
  if (routers == 0) oxu::ReportLoadError("Router collection", name, "holds no routers");
  return true;
}

bool RouterCollection::Load(int number) {
  const std::string path = FileName(number);
  std::vector<uint8_t> bytes;
  std::string reason;
  // LoadBytes does its own clearing but is not reached when the file cannot be read, so the lists
  // are emptied here to keep old curves from surviving.
  if (!oxu::ReadWholeFile(path, bytes, &reason)) {
    pathCurves.clear();
    valueCurves.clear();
    oxu::ReportLoadError("Router collection", path, reason);
    return false;
  }
  return LoadBytes(bytes.data(), bytes.size(), path);
}

bool RouterCollection::Save(int number) const {
  oxu::BinaryWriter out;
  out.Write<int32_t>(static_cast<int32_t>(pathCurves.size()));
  for (size_t r = 0; r < pathCurves.size(); ++r) {
    const TSpline& path = pathCurves[r];
    // count and points are separate fields and may disagree, so the smaller one is written, and a
    // negative count becomes 0. A count of 12 over 10 points writes 10.
    const int n = std::max(0, std::min(path.count, static_cast<int>(path.points.size())));
    // The value curve must hold n points; a shorter one is padded with zeros rather than overrun.
    out.Write<int32_t>(n);
    // Writing three floats from the address of x relies on x, y and z lying next to each other in
    // TVector.
    for (int i = 0; i < n; ++i) out.WriteArray(&path.points[static_cast<size_t>(i)].x, 3);
    const std::vector<TVector>* values = r < valueCurves.size() ? &valueCurves[r].points : nullptr;
    for (int i = 0; i < n; ++i) {
      const TVector v = values && static_cast<size_t>(i) < values->size() ? (*values)[static_cast<size_t>(i)] : TVector();
      out.WriteArray(&v.x, 3);
    }
  }
  const std::string path = FileName(number);
  std::string reason;
  if (!oxu::WriteWholeFileAtomically(path, out.Bytes(), &reason)) {
    oxu::ReportLoadError("Router collection save", path, reason);
    return false;
  }
  return true;
}

bool RouterCollectionFiles::Load(int number, RouterCollection& routers) {
  // Cleared up front because a memo can answer false without running its read, and then nothing
  // else would empty the lists.
  routers.pathCurves.clear();
  routers.valueCurves.clear();
  const bool folderThere = folder_.Read(RouterCollection::kFolder, [] {
    std::error_code error;
    const std::filesystem::path folder = oxu::ResolvePath(RouterCollection::kFolder);
    // The error_code overloads report a failed lookup as false instead of throwing. The second
    // query only chooses between the two messages.
    if (std::filesystem::is_directory(folder, error)) return true;
    const bool missing = !std::filesystem::exists(folder, error);
    oxu::ReportLoadError("Router collection", RouterCollection::kFolder,
                         missing ? "the folder is missing; no collection is drawn"
                                 : "is not a folder; no collection is drawn");
    return false;
  });
  if (!folderThere) return false;
  // A collection of no routers is named once, as a bad one is, until its file changes.
  return files_[number].Read(RouterCollection::FileName(number),
                             [&] { return routers.Load(number) && !routers.pathCurves.empty(); });
}
