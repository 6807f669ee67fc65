// The ".objb" mesh file and its quantized cache "<path>comp".
#include <algorithm>
#include <cmath>

#include "assets/BinaryReader.h"
#include "assets/TMesh.h"
#include "platform/Console.h"

namespace {

constexpr float kBoxSeed = 100000.0f;

std::string GroupFault(int group, const std::string& what) { return "group " + std::to_string(group) + ": " + what; }

// Copies n little-endian int32 values and returns the largest of them taken as unsigned. The
// restrict-qualified pointers tell the compiler the file's bytes and the array do not overlap, so
// the copy and the check run as one vectorised pass.
uint32_t CopyIndices(const uint8_t* __restrict source, int32_t* __restrict out, size_t n) {
  uint32_t largest = 0;
  for (size_t j = 0; j < n; ++j) {
    const int32_t k = oxu::BinaryReader::ReadUnaligned<int32_t>(source + 4 * j);
    out[j] = k;
    largest = std::max(largest, static_cast<uint32_t>(k));
  }
  return largest;
}

// Copies a group's indices out of the file, checking on the way that each names one of its vertices.
bool ReadIndices(oxu::BinaryReader& in, TMeshGroup& g, int group, std::string* reason) {
  const uint8_t* source = in.Take(static_cast<uint64_t>(g.indexCount), 4);
  if (source == nullptr) {
    *reason = GroupFault(group, "file ends inside its indices");
    return false;
  }
  // Compared as unsigned, a negative index is as far out of range as one past the end; only a bad
  // file takes the second pass that names the first offender.
  const uint32_t largest = CopyIndices(source, g.indices.get(), static_cast<size_t>(g.indexCount));
  if (g.indexCount == 0 || largest < static_cast<uint32_t>(g.vertexCount)) return true;
  for (int j = 0; j < g.indexCount; ++j) {
    const int32_t k = g.indices[j];
    if (k < 0 || k >= g.vertexCount) {
      *reason = GroupFault(group, "index " + std::to_string(k) + " at entry " + std::to_string(j) + " outside its " +
                                      std::to_string(g.vertexCount) + " vertices");
      return false;
    }
  }
  return true;
}

// V and I of a group block; the block must hold bytesPerVertex x V + 4 x I more bytes.
bool ReadGroupCounts(oxu::BinaryReader& in, int group, uint64_t bytesPerVertex, int32_t& v, int32_t& i,
                     std::string* reason) {
  if (!in.Read(v) || !in.Read(i)) {
    *reason = GroupFault(group, "file ends before its vertex and index counts");
    return false;
  }
  if (v < 0 || i < 0) {
    *reason = GroupFault(group, "negative count (" + std::to_string(v) + " vertices, " + std::to_string(i) + " indices)");
    return false;
  }
  const uint64_t need = bytesPerVertex * static_cast<uint64_t>(v) + 4 * static_cast<uint64_t>(i);
  if (need > in.Remaining()) {
    *reason = GroupFault(group, std::to_string(v) + " vertices and " + std::to_string(i) + " indices need " +
                                    std::to_string(need) + " bytes, the file has " + std::to_string(in.Remaining()) +
                                    " left");
    return false;
  }
  return true;
}

// Restores a cache group's n position and normal words and colour bytes. Restrict-qualified so the
// conversions vectorise straight from the file's bytes.
void RestoreGroup(const uint8_t* __restrict positionWords, const uint8_t* __restrict normalWords,
                  const uint8_t* __restrict colourBytes, size_t n, const float range[3], const float box[3],
                  float* __restrict p, float* __restrict nrm, float* __restrict c) {
  const float rx = range[0], ry = range[1], rz = range[2], mx = box[0], my = box[1], mz = box[2];
  for (size_t k = 0; k < n; k += 3) {
    const uint8_t* w = positionWords + 2 * k;
    p[k] = static_cast<float>(oxu::BinaryReader::ReadUnaligned<uint16_t>(w)) / 65535.0f * rx + mx;
    p[k + 1] = static_cast<float>(oxu::BinaryReader::ReadUnaligned<uint16_t>(w + 2)) / 65535.0f * ry + my;
    p[k + 2] = static_cast<float>(oxu::BinaryReader::ReadUnaligned<uint16_t>(w + 4)) / 65535.0f * rz + mz;
  }
  for (size_t k = 0; k < n; ++k) {
    nrm[k] = static_cast<float>(oxu::BinaryReader::ReadUnaligned<uint16_t>(normalWords + 2 * k)) / 65535.0f * 4.0f - 2.0f;
  }
  for (size_t k = 0; k < n; ++k) c[k] = static_cast<float>(colourBytes[k]) / 255.0f;
}

bool ReadGroupCount(oxu::BinaryReader& in, int32_t& g, std::string* reason) {
  if (g < 0 || g > TMesh::kMaxGroups) {
    *reason = "holds " + std::to_string(g) + " groups, a mesh has room for " + std::to_string(TMesh::kMaxGroups);
    return false;
  }
  return true;
}

}  // namespace

bool TMesh::FailLoad(std::string_view name, const std::string& reason) {
  oxu::ReportLoadError("Mesh", name, reason);
  ClearGroups();
  bbMin = bbMax = bbMid = TVector(0, 0, 0);
  return false;
}

void TMesh::ApplyScale(float s) {
  if (s == 1.0f) return;
  for (int gi = 0; gi < groupCount; ++gi) {
    TMeshGroup& g = groups[gi];
    for (int k = 0; k < 3 * g.vertexCount; ++k) g.positions[k] *= s;
  }
  const TVector a = bbMin * s, b = bbMax * s;
  bbMin = TVector(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  bbMax = TVector(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

bool TMesh::ReadObjbBytes(const uint8_t* data, size_t size, std::string_view name, float scale) {
  ClearGroups();
  NumberGroups();
  gpuGroups = 1;
  oxu::BinaryReader in(data, size);
  int32_t g = 0, colourFlag = 0, normalFlag = 0;
  std::string reason;
  if (!in.Read(g) || !in.Read(colourFlag) || !in.Read(normalFlag)) {
    return FailLoad(name, "shorter than the 12-byte header");
  }
  if (!ReadGroupCount(in, g, &reason)) return FailLoad(name, reason);
  const bool hasColours = colourFlag == 1, hasNormals = normalFlag == 1;
  const uint64_t bytesPerVertex = 12 * (1 + (hasColours ? 1 : 0) + (hasNormals ? 1 : 0));
  float lo[3] = {kBoxSeed, kBoxSeed, kBoxSeed}, hi[3] = {-kBoxSeed, -kBoxSeed, -kBoxSeed};
  for (int gi = 0; gi < g; ++gi) {
    int32_t v = 0, i = 0;
    if (!ReadGroupCounts(in, gi, bytesPerVertex, v, i, &reason)) return FailLoad(name, reason);
    TMeshGroup& group = groups[gi];
    group.Allocate(v, i, false, false);
    groupCount = gi + 1;
    const size_t n = 3 * static_cast<size_t>(v);
    in.ReadArray(group.positions.get(), n);
    if (hasNormals) {
      in.ReadArray(group.normals.get(), n);
    } else {
      std::fill_n(group.normals.get(), n, 0.0f);
    }
    if (hasColours) {
      in.ReadArray(group.colours.get(), n);
    } else {
      std::fill_n(group.colours.get(), n, 0.0f);
    }
    std::fill_n(group.vertexValues.get(), v, 0.0f);
    if (!ReadIndices(in, group, gi, &reason)) return FailLoad(name, reason);
    float* p = group.positions.get();
    for (size_t k = 0; k < n; k += 3) {
      for (size_t a = 0; a < 3; ++a) {
        const float value = p[k + a] * scale;
        p[k + a] = value;
        lo[a] = value < lo[a] ? value : lo[a];
        hi[a] = value > hi[a] ? value : hi[a];
      }
    }
    // A value that is not finite would make the box, and every position quantized over it,
    // meaningless; a position is checked as scaled, since a large one can overflow by the scale.
    const struct {
      const float* values;
      const char* what;
    } arrays[] = {{group.positions.get(), "position"}, {group.normals.get(), "normal"}, {group.colours.get(), "colour"}};
    for (const auto& array : arrays) {
      const size_t bad = oxu::FirstNonFinite(array.values, n);
      if (bad < n) {
        return FailLoad(name, GroupFault(gi, "the " + std::string(array.what) + " of vertex " + std::to_string(bad / 3) +
                                                 " holds a value that is not finite"));
      }
    }
    // Every group's colours, read or not, are mapped from [-1, 1] to [0, 1].
    float* c = group.colours.get();
    for (size_t k = 0; k < n; ++k) {
      c[k] = static_cast<float>(static_cast<double>(static_cast<float>(static_cast<double>(c[k]) * 0.5)) + 0.5);
    }
  }
  bbMin = TVector(lo[0], lo[1], lo[2]);
  bbMax = TVector(hi[0], hi[1], hi[2]);
  groupCount = g;
  oxu::ConsoleLine() << "BB: " << bbMin.x << ", " << bbMin.y << ", " << bbMin.z << ", " << bbMax.x << ", " << bbMax.y
                     << ", " << bbMax.z;
  bbMid = (bbMin + bbMax) * 0.5f;
  oxu::ConsoleLine() << name << "  => BBMid: " << bbMid.x << ", " << bbMid.y << ", " << bbMid.z;
  if (VertexTotal() == 0) ReportEmpty(name);
  return true;
}

int64_t TMesh::VertexTotal() const {
  int64_t total = 0;
  for (int gi = 0; gi < groupCount; ++gi) total += groups[gi].vertexCount;
  return total;
}

void TMesh::ReportEmpty(std::string_view name) {
  // It loads and draws nothing, as a missing file would: the line tells the two apart.
  oxu::ReportLoadError("Mesh", name, "holds no vertices");
}

std::vector<uint8_t> TMesh::BuildCacheBytes() const {
  oxu::BinaryWriter out;
  size_t total = 28;
  for (int gi = 0; gi < groupCount; ++gi) total += 8 + 15 * static_cast<size_t>(groups[gi].vertexCount) + 4 * static_cast<size_t>(groups[gi].indexCount);
  out.Reserve(total);
  out.Write<int32_t>(groupCount);
  const float box[6] = {bbMin.x, bbMin.y, bbMin.z, bbMax.x, bbMax.y, bbMax.z};
  out.WriteArray(box, 6);
  std::vector<uint16_t> words;
  std::vector<uint8_t> bytes;
  for (int gi = 0; gi < groupCount; ++gi) {
    const TMeshGroup& g = groups[gi];
    const size_t n = 3 * static_cast<size_t>(g.vertexCount);
    out.Write<int32_t>(g.vertexCount);
    out.Write<int32_t>(g.indexCount);
    words.resize(n);
    for (size_t k = 0; k < n; k += 3) {
      for (int a = 0; a < 3; ++a) words[k + a] = QuantizeOverRange(g.positions[k + a], box[a], box[3 + a]);
    }
    out.WriteArray(words.data(), n);
    for (size_t k = 0; k < n; ++k) {
      words[k] = QuantizeLow16((static_cast<double>(g.normals[k]) + 2.0) * 65535.0 * 0.25);
    }
    out.WriteArray(words.data(), n);
    bytes.resize(n);
    for (size_t k = 0; k < n; ++k) bytes[k] = QuantizeLow8(static_cast<double>(g.colours[k]) * 255.0);
    out.WriteArray(bytes.data(), n);
    out.WriteArray(g.indices.get(), static_cast<size_t>(g.indexCount));
  }
  return std::move(out.Bytes());
}

bool TMesh::ReadCacheBytes(const uint8_t* data, size_t size, std::string_view name) {
  ClearGroups();
  NumberGroups();
  gpuGroups = 1;
  oxu::BinaryReader in(data, size);
  int32_t g = 0;
  float box[6];
  std::string reason;
  if (!in.Read(g) || !in.ReadArray(box, 6)) return FailLoad(name, "shorter than the 28-byte header");
  if (!ReadGroupCount(in, g, &reason)) return FailLoad(name, reason);
  if (!QuantizableBox(box)) return FailLoad(name, "its box " + BoxText(box) + " is not finite");
  bbMin = TVector(box[0], box[1], box[2]);
  bbMax = TVector(box[3], box[4], box[5]);
  const float range[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
  for (int gi = 0; gi < g; ++gi) {
    int32_t v = 0, i = 0;
    if (!ReadGroupCounts(in, gi, 15, v, i, &reason)) return FailLoad(name, reason);
    TMeshGroup& group = groups[gi];
    group.Allocate(v, i, false, false);
    groupCount = gi + 1;
    const size_t n = 3 * static_cast<size_t>(v);
    const uint8_t* positionWords = in.Take(n, 2);
    const uint8_t* normalWords = in.Take(n, 2);
    const uint8_t* colourBytes = in.Take(n, 1);
    std::fill_n(group.vertexValues.get(), v, 0.0f);
    if (!ReadIndices(in, group, gi, &reason)) return FailLoad(name, reason);
    RestoreGroup(positionWords, normalWords, colourBytes, n, range, box, group.positions.get(), group.normals.get(),
                 group.colours.get());
  }
  groupCount = g;
  if (VertexTotal() == 0) ReportEmpty(name);
  return true;
}

bool TMesh::LoadObjbCompressed(const std::string& path, MeshUpload upload) {
  oxu::MappedFile file;
  std::string reason;
  if (!file.Open(path, &reason)) return FailLoad(path, reason);
  if (!ReadCacheBytes(file.Data(), file.Size(), path)) return false;
  if (upload == MeshUpload::Gpu) UploadGroups();
  return true;
}

bool TMesh::LoadObjb(const std::string& path, float loadScale, bool forceRaw, MeshUpload upload) {
  gpuGroups = 1;
  NumberGroups();
  const std::string cachePath = path + "comp";
  std::string reason;
  if (!forceRaw) {
    oxu::MappedFile cache;
    if (cache.Open(cachePath, nullptr)) {
      if (ReadCacheBytes(cache.Data(), cache.Size(), cachePath)) {
        ApplyScale(loadScale);
        if (upload == MeshUpload::Gpu) UploadGroups();
        return true;
      }
      // A damaged cache is rebuilt from the mesh file below.
    }
  }
  {
    oxu::MappedFile file;
    if (!file.Open(path, &reason)) return FailLoad(path, reason);
    // The cache holds the mesh at scale 1, so only a raw-only load reads at the requested scale.
    if (!ReadObjbBytes(file.Data(), file.Size(), path, forceRaw ? loadScale : 1.0f)) return false;
  }
  if (!forceRaw) {
    const float box[6] = {bbMin.x, bbMin.y, bbMin.z, bbMax.x, bbMax.y, bbMax.z};
    if (VertexTotal() == 0) {
      // Its box is still the seed (100000 to -100000); the mesh stays as read and the next load
      // reads the file again.
    } else if (!QuantizableBox(box)) {
      // Positions quantized over such a box would not come back, and the cache would be refused.
      oxu::ReportLoadError("Mesh cache", cachePath,
                           "not written: the box " + BoxText(box) + " is not finite; keeping the mesh as read from " + path);
    } else {
      const std::vector<uint8_t> bytes = BuildCacheBytes();
      if (oxu::WriteWholeFileAtomically(cachePath, bytes, &reason)) {
        // The mesh is what the cache holds, read from the very bytes just published, so this load
        // and every later one agree whatever other loads of the path do meanwhile.
        ReadCacheBytes(bytes.data(), bytes.size(), cachePath);
      } else {
        oxu::ReportLoadError("Mesh cache", cachePath, reason + "; keeping the mesh as read from " + path);
      }
    }
    ApplyScale(loadScale);
  }
  if (upload == MeshUpload::Gpu) UploadGroups();
  return true;
}

bool TMesh::SaveObjb(const std::string& path, bool hasColours, bool hasNormals) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(groupCount);
  out.Write<int32_t>(hasColours ? 1 : 0);
  out.Write<int32_t>(hasNormals ? 1 : 0);
  for (int gi = 0; gi < groupCount && gi < kMaxGroups; ++gi) {
    TMeshGroup& g = groups[gi];
    uint32_t smallest = 1000000000u, largest = 0;
    for (int j = 0; j < g.indexCount; ++j) {
      const uint32_t k = static_cast<uint32_t>(g.indices[j]);
      smallest = std::min(smallest, k);
      largest = std::max(largest, k);
    }
    // A group without indices, or with indices beyond its arrays, writes no vertices.
    const bool usable = g.indexCount > 0 && largest < static_cast<uint32_t>(g.vertexCount);
    const int32_t written = usable ? static_cast<int32_t>(largest - smallest + 1) : 0;
    const int32_t indexTotal = usable ? g.indexCount : 0;
    out.Write<int32_t>(written);
    out.Write<int32_t>(indexTotal);
    if (!usable) continue;
    for (uint32_t k = 0; k <= largest; ++k) g.normals[3 * k + 2] = g.vertexValues[k];
    const int modelGroup = (g.id >= 0 && g.id < kMaxGroups) ? g.id : gi;
    const TMat4& model = groups[modelGroup].model;
    for (uint32_t k = smallest; k <= largest; ++k) {
      const TVec3 moved = model * TVec3(g.positions[3 * k], g.positions[3 * k + 1], g.positions[3 * k + 2]);
      g.positions[3 * k] = moved.x;
      g.positions[3 * k + 1] = moved.y;
      g.positions[3 * k + 2] = moved.z;
      if (!hasNormals) g.normals[3 * k] = g.normals[3 * k + 1] = 0.0f;
    }
    const size_t first = 3 * static_cast<size_t>(smallest), count = 3 * static_cast<size_t>(written);
    out.WriteArray(g.positions.get() + first, count);
    if (hasNormals) out.WriteArray(g.normals.get() + first, count);
    if (hasColours) out.WriteArray(g.colours.get() + first, count);
    for (int j = 0; j < g.indexCount; ++j) out.Write<int32_t>(g.indices[j] - static_cast<int32_t>(smallest));
  }
  std::string reason;
  if (!oxu::WriteWholeFileAtomically(path, out.Bytes(), &reason)) {
    oxu::ReportLoadError("Mesh save", path, reason);
    return false;
  }
  return true;
}
