/*
 * Reads numbered triangle meshes from raw binary files into a position list and a flat index list
 * with three entries per triangle. ReadSegmentFile fetches the bytes and ReadSegmentBytes parses
 * them, settling both counts against the size before it allocates anything. A true result means
 * each index is within the vertex list, so callers can look vertices up directly.
 */
#include "assets/SegmentFile.h"

#include <cstdio>

#include "assets/BinaryReader.h"

namespace oxu {

std::string SegmentFileName(int index) {
  char name[96];
  std::snprintf(name, sizeof name, "c://plyexports//Segment_%05d.bin", index);
  return name;
}

bool ReadSegmentBytes(const std::uint8_t* data, std::size_t size, std::string_view name, std::vector<TVector>& vertices,
                      std::vector<std::int32_t>& indices) {
  vertices.clear();
  indices.clear();
  // The index check fails after both lists have been filled, so clearing at the start alone would
  // leave a partly checked mesh behind.
  auto fail = [&](const std::string& reason) {
    ReportLoadError("Segment mesh", name, reason);
    vertices.clear();
    indices.clear();
    return false;
  };
  BinaryReader in(data, size);
  std::int32_t v = 0, t = 0;
  if (!in.Read(v) || !in.Read(t)) return fail("shorter than its two 4-byte counts");
  if (v < 0 || t < 0) return fail("negative count (" + std::to_string(v) + " vertices, " + std::to_string(t) + " triangles)");
  // Both counts are at most 2^31 - 1, so the sum of their byte sizes does not overflow 64 bits.
  const std::uint64_t needed = 12u * static_cast<std::uint64_t>(v) + 12u * static_cast<std::uint64_t>(t);
  // 4 vertices and 2 triangles need 48 + 24 = 72 bytes. Once this passes, the reads below cannot
  // run short, which is why their results are not tested.
  if (needed > in.Remaining()) {
    return fail(std::to_string(v) + " vertices and " + std::to_string(t) + " triangles need " + std::to_string(needed) +
                " bytes after the counts, the file has only " + std::to_string(in.Remaining()));
  }
  vertices.resize(static_cast<std::size_t>(v));
  for (TVector& p : vertices) {
    in.Read(p.x);
    in.Read(p.y);
    in.Read(p.z);
  }
  indices.resize(3 * static_cast<std::size_t>(t));
  in.ReadArray(indices.data(), indices.size());
  // Entry 7 belongs to triangle 7 / 3 = 2. A file with triangles but no vertices fails on its
  // first index.
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] < 0 || indices[i] >= v) {
      return fail("triangle " + std::to_string(i / 3) + " names vertex " + std::to_string(indices[i]) + " of " +
                  std::to_string(v));
    }
  }
  // Nothing to slice: it loads, and the line tells it from a mesh that slices into nothing.
  if (t == 0) ReportLoadError("Segment mesh", name, "holds no triangles");
  return true;
}

bool ReadSegmentFile(int index, std::vector<TVector>& vertices, std::vector<std::int32_t>& indices) {
  const std::string path = SegmentFileName(index);
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(path, bytes, &reason)) {
    // ReadSegmentBytes is not reached on this path, so the caller's old mesh has to be dropped
    // here.
    vertices.clear();
    indices.clear();
    ReportLoadError("Segment mesh", path, reason);
    return false;
  }
  return ReadSegmentBytes(bytes.data(), bytes.size(), path, vertices, indices);
}

}  // namespace oxu
