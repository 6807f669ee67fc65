// RouterCollection: a numbered set of curve pairs, "c://plyexports//RouterCollection_%05d.bin". Each
// router is a path curve (smoothed on load through a tenth of its points) and a value curve of the
// same length whose points travel with the path (the lines scene takes a point's brightness from
// the first component of its value point).
//
// File (little-endian): int32 router count R, then per router int32 point count n, n x 3 float32
// path points, n x 3 float32 value points. A missing file, one whose counts do not fit its size, or
// one holding a value that is not finite (a not-a-number or an infinity) is reported with its name
// and leaves both arrays empty. A collection of no routers loads (nothing to draw) with one line
// naming it.
//
// RouterCollectionFiles reads collections for a scene that reads them again and again (the lines
// scene reads one on every frame): a missing, damaged or empty collection is named once and read
// again only once its file has changed (platform/FileStamp.h), and while the folder itself is missing only the
// folder is named, once.
//
// CPU-only: any thread may load a collection it owns; a RouterCollectionFiles belongs to one thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "math/TSpline.h"
#include "platform/FileStamp.h"

class RouterCollection {
 public:
  static constexpr const char* kFolder = "c://plyexports//";

  std::vector<TSpline> pathCurves;
  std::vector<TSpline> valueCurves;

  static std::string FileName(int number);
  bool Load(int number);
  bool Save(int number) const;
  // Load over the file's bytes; name is used in messages.
  bool LoadBytes(const uint8_t* data, size_t size, std::string_view name);
};

class RouterCollectionFiles {
 public:
  // Collection `number` into routers, as RouterCollection::Load reads it; false, with routers empty,
  // when it cannot be used or holds no routers (named when it was read this time).
  bool Load(int number, RouterCollection& routers);

 private:
  oxu::FailedFileMemo folder_;
  std::unordered_map<int, oxu::FailedFileMemo> files_;
};
