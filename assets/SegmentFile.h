// Segment meshes, "c://plyexports//Segment_%05d.bin": the triangle meshes the lines scene slices
// into contour curves. Raw little-endian data, no header or magic:
//   int32 V, int32 T, V x (float32 x, y, z), T x (int32 i0, i1, i2: zero-based vertex indices).
//
// The reader trusts nothing in the file: both counts must fit the bytes that follow them (at least
// 8 + 12 V + 12 T bytes; bytes after those are ignored) and every index must name one of the V vertices. A file
// that breaks any of this is reported in one line naming it and leaves both lists empty. A mesh of no
// triangles loads with one line naming it.
//
// CPU-only: any thread may read into lists it owns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/TVector.h"

namespace oxu {

std::string SegmentFileName(int index);

// Reads the segment mesh held in bytes (name is used in messages). True with the lists filled; false
// with both lists empty.
bool ReadSegmentBytes(const std::uint8_t* data, std::size_t size, std::string_view name, std::vector<TVector>& vertices,
                      std::vector<std::int32_t>& indices);

// Reads segment file `index`; a missing file is reported like a bad one.
bool ReadSegmentFile(int index, std::vector<TVector>& vertices, std::vector<std::int32_t>& indices);

}  // namespace oxu
