// The OBJ text loader of TMesh: a counting pass sizes every list, a reading pass fills them.
//
// Statements are recognised by their first token: "v", "vn", "vt", "f", a token starting with 'm'
// (material library: a slot, never opened), 'o' (object), 'u' (material use); every other line is
// skipped. A polygon's first corner fixes its form (p, p/t, p/t/n or p//n) for the whole polygon.
// Indices count from 1; a negative one counts back from the last element read so far.
//
// Numbers are read by the text-number rule (platform/TextNumber.h): a statement's numbers are read
// up to the first that does not parse (a "1.5x" reads as 1.5 and ends the statement), and the
// values not read stay 0. A v, vn or vt number that no float holds ("nan", "inf", "1e39") refuses
// the whole file with one line naming it and the line: the load then fails with the OBJ model empty. A text without
// any v line loads (nothing to draw) with one line naming it. A polygon's
// corners are read up to the first token that is not a corner of its form; a corner followed by
// other characters is the last one, so a "#" after a face starts a comment. A polygon of fewer than
// three corners adds no triangle. A face with a position index of 0 or beyond the positions read so
// far is skipped; a face whose texture or normal index names one the file does not hold is read
// without that element (without its normals, it gets smooth normals from its shape, as a file
// without normals does). The skipped faces get one line for the file, with their count and the
// first one's line, and so do the faces read without an element; the rest of the file loads. A text
// with positions but no face loads (nothing to draw) with one line naming it.
//
// Object lines ("o") divide the faces into objects: the groups BuildGpuGroups makes and the objects
// Draw(object) draws. The line is optional: faces before the first object line, or in a text without
// one, form an object of their own, the first, drawn like the others. Object names are not kept.
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/TMesh.h"
#include "platform/Console.h"
#include "platform/Random.h"
#include "platform/TextNumber.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// One line of the text, walked token by token.
struct Line {
  const char* p;
  const char* end;

  void SkipBlanks() {
    while (p < end && IsBlank(*p)) ++p;
  }
  std::string_view Token() {
    SkipBlanks();
    const char* start = p;
    while (p < end && !IsBlank(*p)) ++p;
    return std::string_view(start, static_cast<size_t>(p - start));
  }
  // Reads the next number by the text-number rule; for none, or for one that no float holds, out
  // stays as it was. Characters glued to the number stay unread, so the next read fails on them.
  oxu::TextFloat ReadFloat(float& out) {
    SkipBlanks();
    const oxu::TextFloat read = oxu::ReadTextFloat(p, end);
    if (read.Read()) {
      out = read.value;
      p = read.end;
    }
    return read;
  }
};

// Walks the text line by line; line numbers count from 1.
struct Lines {
  const char* p;
  const char* end;
  int number = 0;

  bool Next(Line& line) {
    if (p >= end) return false;
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (eol == nullptr) eol = end;
    line = Line{p, eol};
    p = eol < end ? eol + 1 : end;
    ++number;
    return true;
  }
};

enum class CornerForm { P, PT, PTN, PN };

// Parses an integer of a corner; false when there is none. A value beyond 32 bits reads as the
// nearest int, which no list reaches.
bool ParseIndex(const char*& p, const char* end, int& out) {
  const char* start = p;
  if (start < end && *start == '+') ++start;
  const auto result = std::from_chars(start, end, out);
  if (result.ec == std::errc::invalid_argument) return false;
  if (result.ec == std::errc::result_out_of_range) out = *start == '-' ? INT_MIN : INT_MAX;
  p = result.ptr;
  return true;
}

// How many of the numbers of the form "%d/%d/%d" a token yields, read as far as they go.
int LeadingNumbers(std::string_view token) {
  const char* p = token.data();
  const char* end = p + token.size();
  int value = 0, numbers = 0;
  while (numbers < 3 && ParseIndex(p, end, value)) {
    ++numbers;
    if (p == end || *p != '/') break;
    ++p;
  }
  return numbers;
}

CornerForm FormOf(std::string_view token) {
  if (token.find("//") != std::string_view::npos) return CornerForm::PN;
  const int numbers = LeadingNumbers(token);
  return numbers == 3 ? CornerForm::PTN : (numbers == 2 ? CornerForm::PT : CornerForm::P);
}

// How a token reads as a corner of its polygon's form.
enum class CornerRead {
  None,   // it lacks a number of the form: the polygon ends before it
  Whole,  // exactly a corner of the form
  Last,   // a corner of the form followed by other characters: the polygon ends after it
};

CornerRead ParseCorner(std::string_view token, CornerForm form, int out[3]) {
  const char* p = token.data();
  const char* end = p + token.size();
  auto expect = [&](char c) {
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    return false;
  };
  bool ok = ParseIndex(p, end, out[0]);
  switch (form) {
    case CornerForm::P: break;
    case CornerForm::PT: ok = ok && expect('/') && ParseIndex(p, end, out[1]); break;
    case CornerForm::PTN:
      ok = ok && expect('/') && ParseIndex(p, end, out[1]) && expect('/') && ParseIndex(p, end, out[2]);
      break;
    case CornerForm::PN: ok = ok && expect('/') && expect('/') && ParseIndex(p, end, out[2]); break;
  }
  if (!ok) return CornerRead::None;
  return p == end ? CornerRead::Whole : CornerRead::Last;
}

// The corners of a polygon as written (1-based or negative indices; the slots its form lacks 0),
// and its form.
CornerForm ReadCorners(Line line, std::vector<std::array<int, 3>>& corners) {
  corners.clear();
  std::string_view token = line.Token();
  const CornerForm form = FormOf(token);
  for (; !token.empty(); token = line.Token()) {
    std::array<int, 3> corner = {0, 0, 0};
    const CornerRead read = ParseCorner(token, form, corner.data());
    if (read == CornerRead::None) break;
    corners.push_back(corner);
    if (read == CornerRead::Last) break;
  }
  return form;
}

// The tokens of a polygon's line before any "#": never fewer than the corners ReadCorners takes
// from it, so the counting pass sizes the lists for every triangle the reading pass stores (a
// malformed corner only makes it count more, and ReadObj keeps the triangles stored).
int64_t CountCornerTokens(Line line) {
  const char* comment = static_cast<const char*>(std::memchr(line.p, '#', static_cast<size_t>(line.end - line.p)));
  if (comment != nullptr) line.end = comment;
  int64_t tokens = 0;
  while (!line.Token().empty()) ++tokens;
  return tokens;
}

// A 1-based (or negative, counting back) OBJ index into a list of `read` elements, to 0-based.
bool ResolveIndex(int index, int read, int& out) {
  if (index > 0 && index <= read) {
    out = index - 1;
    return true;
  }
  if (index < 0 && index >= -read) {
    out = read + index;
    return true;
  }
  return false;
}

// A vertex normal summed over its faces, made unit length; a vertex of degenerate faces alone has no
// direction and keeps the zero normal.
void NormaliseSummedNormal(TMeshVertex& v) {
  const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
  if (length > 0.0f) {
    const float k = 1.0f / length;
    v.nx *= k;
    v.ny *= k;
    v.nz *= k;
  }
}

}  // namespace

bool TMesh::AddMaterialSlot() {
  ++materialCount;
  materials.resize(static_cast<size_t>(materialCount));
  return true;
}

bool TMesh::LoadObj(const std::string& path, bool groupsWanted, MeshUpload upload) {
  NumberGroups();
  gpuGroups = groupsWanted ? 1 : 0;
  oxu::ConsoleLine() << "Obj Load: " << path;
  std::string source = path;
  if (debugFile) {
    source = "neomeshes//wall2.objt";
  } else {
    mirrorVertices = 0;
  }
  oxu::MappedFile file;
  std::string reason;
  if (!file.Open(source, &reason)) {
    oxu::ReportLoadError("OBJ", source, reason);
    return false;
  }
  const size_t backslash = path.find_last_of('\\');
  const size_t cut = backslash != std::string::npos ? backslash : path.find_last_of('/');
  folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  return LoadObjText(reinterpret_cast<const char*>(file.Data()), file.Size(), source, groupsWanted, upload);
}

bool TMesh::LoadObjText(const char* text, size_t size, std::string_view name, bool groupsWanted, MeshUpload upload) {
  gpuGroups = groupsWanted ? 1 : 0;
  // The model's counts are 32-bit: a text beyond 2 GB could hold more elements than they count.
  if (size > static_cast<size_t>(INT32_MAX)) {
    oxu::ReportLoadError("OBJ", name, "larger than the 2 GB an OBJ model holds");
    return false;
  }
  objLoaded = 1;
  CountObj(text, size);
  if (!ReadObj(text, size, name)) {
    Clear();
    objectStarts.clear();
    quadFaces.clear();
    faceUVs.clear();
    cornerPositions.clear();
    objLoaded = 0;
    return false;
  }
  if (positionCount == 0) oxu::ReportLoadError("OBJ", name, "holds no vertices");
  BuildMaterialRuns();
  ComputeBounds(center, extent[0], extent[1], extent[2], maxExtent);
  if (!hasNormals) {
    ComputeNormals();
  } else if (!withoutNormals.empty()) {
    ComputeMissingNormals();
  }
  hasTextures = 0;
  for (int m = 0; m < materialCount && static_cast<size_t>(m) < materials.size(); ++m) {
    if (!materials[static_cast<size_t>(m)].textureName.empty()) hasTextures = 1;
  }
  if (gpuGroups) BuildGpuGroups(upload);
  return true;
}

void TMesh::CountObj(const char* text, size_t size) {
  hasUVs = hasNormals = 0;
  positionCount = uvCount = normalCount = triangleCount = 0;
  int64_t triangles = 0;
  Lines lines{text, text + size};
  Line line;
  while (lines.Next(line)) {
    if (loadProgressCallback && lines.number % 1500 == 0) {
      loadProgressCallback(0.02, static_cast<unsigned>(lines.number / 1500));
    }
    const std::string_view token = line.Token();
    if (token.empty()) continue;
    if (token == "v") {
      ++positionCount;
    } else if (token == "vn") {
      ++normalCount;
    } else if (token == "vt") {
      ++uvCount;
    } else if (token[0] == 'f') {
      triangles += std::max<int64_t>(0, CountCornerTokens(line) - 2);
    } else if (token[0] == 'm') {
      AddMaterialSlot();
    }
  }
  // Counts beyond the 32-bit fields cannot come from a file that fits in memory as text at the
  // sizes these lists take, but are clamped so ReadObj's checks stay the only failure path.
  triangleCount = static_cast<int32_t>(std::min<int64_t>(triangles, INT32_MAX / 3));
  hasPositions = positionCount > 0;
  hasNormals = normalCount > 0;
  hasUVs = uvCount > 0;
  filePositions.assign(3 * static_cast<size_t>(positionCount), 0.0f);
  fileUVs.assign(2 * static_cast<size_t>(uvCount), 0.0f);
  fileNormals.assign(3 * static_cast<size_t>(normalCount), 0.0f);
  indices.assign(3 * static_cast<size_t>(triangleCount), 0);
  triangleMaterials.assign(static_cast<size_t>(triangleCount), 0);
  if (materialCount == 0) {
    materials.push_back(TMaterial::Default());
    materialIndex["default"] = 0;
  }
}

bool TMesh::ReadObj(const char* text, size_t size, std::string_view name) {
  objectStarts.clear();
  quadFaces.clear();
  oxu::SeedRandom(123456);
  vertices.clear();
  vertices.reserve(static_cast<size_t>(positionCount));
  vertexLookupFirst.assign(static_cast<size_t>(positionCount), -1);
  vertexLookupNext.clear();
  vertexLookupNext.reserve(static_cast<size_t>(positionCount));
  int t = 0, material = 0, positionsRead = 0, uvsRead = 0, normalsRead = 0;
  int skippedFaces = 0, partialFaces = 0;
  std::string firstSkipped, firstPartial;
  withoutNormals.clear();
  std::vector<std::array<int, 3>> corners;
  Lines lines{text, text + size};
  Line line;
  auto report = [&](const std::string& what) {
    oxu::ReportLoadError("OBJ", name, "line " + std::to_string(lines.number) + ": " + what);
  };
  // Reads up to `count` numbers into out; the first that does not parse ends the statement. False,
  // after the line naming the file, for a number that no float holds ("nan", "inf", "1e39"): such a
  // value would spread through the bounds, the normals and the groups, so the file is refused.
  auto readNumbers = [&](float* out, int count, const char* what) {
    for (int k = 0; k < count; ++k) {
      const char* start = (line.SkipBlanks(), line.p);
      const oxu::TextFloat read = line.ReadFloat(out[k]);
      if (read.Refused()) {
        report("number " + std::to_string(k + 1) + " of its " + what + " statement, " +
               oxu::DescribeRefusedNumber(start, read) + "; the file is refused");
        return false;
      }
      if (!read.Read()) break;
    }
    return true;
  };
  while (lines.Next(line)) {
    if (loadProgressCallback && lines.number % 2000 == 0) {
      loadProgressCallback(0.02, static_cast<unsigned>(lines.number / 2000));
    }
    const std::string_view token = line.Token();
    if (token.empty()) continue;
    if (token == "v") {
      float* out = &filePositions[3 * static_cast<size_t>(positionsRead)];
      if (!readNumbers(out, 3, "v")) return false;
      if (mirrorVertices && oxu::NextRandom() % 2 == 0) {
        for (int a = 0; a < 3; ++a) out[a] = static_cast<float>(static_cast<double>(out[a]) * -1.0);
      }
      ++positionsRead;
    } else if (token == "vn") {
      if (!readNumbers(&fileNormals[3 * static_cast<size_t>(normalsRead)], 3, "vn")) return false;
      ++normalsRead;
    } else if (token == "vt") {
      if (!readNumbers(&fileUVs[2 * static_cast<size_t>(uvsRead)], 2, "vt")) return false;
      ++uvsRead;
    } else if (token[0] == 'f') {
      const CornerForm form = ReadCorners(line, corners);
      if (corners.size() < 3) continue;
      bool withUV = form == CornerForm::PT || form == CornerForm::PTN;
      bool withNormal = form == CornerForm::PN || form == CornerForm::PTN;
      // Every corner is resolved before the first triangle is stored, so a face is whole or absent. A
      // texture or normal index the file does not hold drops that element from the whole face: the
      // face is read with its positions (its normals then come from its shape).
      std::string outside, dropped;
      for (std::array<int, 3>& corner : corners) {
        const int raw[3] = {corner[0], corner[1], corner[2]};
        if (!ResolveIndex(raw[0], positionsRead, corner[0])) {
          outside = "position index " + std::to_string(raw[0]) + " outside the " + std::to_string(positionsRead) +
                    " positions read so far";
          break;
        }
        if (withUV && !ResolveIndex(raw[1], uvsRead, corner[1])) {
          withUV = false;
          if (dropped.empty())
            dropped = "texture index " + std::to_string(raw[1]) + " outside the " + std::to_string(uvsRead) +
                      " texture coordinates read so far";
        }
        if (withNormal && !ResolveIndex(raw[2], normalsRead, corner[2])) {
          withNormal = false;
          if (dropped.empty())
            dropped = "normal index " + std::to_string(raw[2]) + " outside the " + std::to_string(normalsRead) +
                      " normals read so far";
        }
      }
      if (!outside.empty()) {
        if (skippedFaces++ == 0) firstSkipped = "line " + std::to_string(lines.number) + ": " + outside;
        continue;
      }
      const bool lostNormal = !withNormal && (form == CornerForm::PN || form == CornerForm::PTN);
      if (!dropped.empty() && partialFaces++ == 0) firstPartial = "line " + std::to_string(lines.number) + ": " + dropped;
      const std::array<int, 3>& first = corners.front();
      for (size_t k = 2; k < corners.size(); ++k) {
        if (t >= triangleCount) {
          report("more triangles than counted");
          return false;
        }
        const std::array<int, 3>& previous = corners[k - 1];
        const std::array<int, 3>& corner = corners[k];
        const int p[3] = {first[0], previous[0], corner[0]};
        const int uv[3] = {first[1], previous[1], corner[1]};
        const int nrm[3] = {first[2], previous[2], corner[2]};
        AddFace(t, material, p, withUV ? uv : nullptr, withNormal ? nrm : nullptr);
        if (lostNormal)
          for (int k = 0; k < 3; ++k) withoutNormals.push_back(indices[3 * static_cast<size_t>(t) + k]);
        ++t;
      }
      if (form == CornerForm::PN) {
        quadFaces.push_back({corners[0][0], corners[1][0], corners[2][0], corners.back()[0]});
      } else if (form == CornerForm::PTN && withUV) {
        faceUVs.push_back(first[1]);
      }
    } else if (token[0] == 'o') {
      // Faces before the first object line form an object of their own, ahead of the named ones.
      if (objectStarts.empty() && t > 0) objectStarts.push_back(0);
      objectStarts.push_back(t);
    } else if (token[0] == 'u') {
      const std::string_view materialName = line.Token();
      const auto found = materialIndex.find(std::string(materialName));
      material = found == materialIndex.end() ? 0 : found->second;
    }
  }
  // A file of faces without any object line is one object.
  if (objectStarts.empty() && t > 0) objectStarts.push_back(0);
  objectStarts.push_back(t);
  // One line each for the faces skipped and the faces read without an element, however many.
  const auto faces = [](int n) { return std::to_string(n) + (n == 1 ? " face" : " faces"); };
  if (skippedFaces > 0)
    oxu::ReportLoadError("OBJ", name, faces(skippedFaces) + " skipped, naming positions the file does not hold (the first at " +
                                          firstSkipped + ")");
  if (partialFaces > 0)
    oxu::ReportLoadError("OBJ", name, faces(partialFaces) + " read without the texture coordinates or normals they name, which the file does not hold (the first at " +
                                          firstPartial + ")");
  // Positions without a face draw nothing, as a file without positions does (LoadObjText names that).
  if (positionsRead > 0 && t == 0 && skippedFaces == 0) oxu::ReportLoadError("OBJ", name, "holds no faces");
  // Skipped faces, and corners the counting pass took for more than they were, leave counted
  // triangles unused: the model keeps the ones stored.
  triangleCount = t;
  indices.resize(3 * static_cast<size_t>(t));
  triangleMaterials.resize(static_cast<size_t>(t));
  return true;
}

void TMesh::AddFace(int t, int material, const int positions[3], const int* uvs, const int* normals) {
  triangleMaterials[static_cast<size_t>(t)] = material;
  for (int k = 0; k < 3; ++k) {
    const size_t p = static_cast<size_t>(positions[k]);
    TMeshVertex vertex{filePositions[3 * p], filePositions[3 * p + 1], filePositions[3 * p + 2], 0, 0, 0, 0, 0};
    if (uvs != nullptr) {
      const size_t u = static_cast<size_t>(uvs[k]);
      vertex.u = fileUVs[2 * u];
      vertex.v = fileUVs[2 * u + 1];
    }
    if (normals != nullptr) {
      const size_t n = static_cast<size_t>(normals[k]);
      vertex.nx = fileNormals[3 * n];
      vertex.ny = fileNormals[3 * n + 1];
      vertex.nz = fileNormals[3 * n + 2];
    }
    indices[3 * static_cast<size_t>(t) + k] = FindOrAddVertex(positions[k], vertex);
  }
}

int TMesh::FindOrAddVertex(int positionIndex, const TMeshVertex& vertex) {
  const size_t p = static_cast<size_t>(positionIndex);
  if (p >= vertexLookupFirst.size()) vertexLookupFirst.resize(p + 1, -1);
  for (int k = vertexLookupFirst[p]; k != -1; k = vertexLookupNext[static_cast<size_t>(k)]) {
    if (std::memcmp(&vertices[static_cast<size_t>(k)], &vertex, sizeof(TMeshVertex)) == 0) return k;
  }
  const int index = static_cast<int>(vertices.size());
  vertices.push_back(vertex);
  // New vertices go to the head of the chain; a match is unique, so the order of the search does
  // not change which vertex is found.
  vertexLookupNext.push_back(vertexLookupFirst[p]);
  vertexLookupFirst[p] = index;
  return index;
}

void TMesh::BuildMaterialRuns() {
  runs.clear();
  const size_t triangles = triangleMaterials.size();
  for (size_t t = 0; t < triangles; ++t) {
    if (t == 0 || triangleMaterials[t] != triangleMaterials[t - 1]) {
      TMeshRun run;
      run.firstIndex = static_cast<int32_t>(3 * t);
      const size_t m = static_cast<size_t>(triangleMaterials[t]);
      run.material = m < materials.size() ? &materials[m] : nullptr;
      runs.push_back(run);
    }
    ++runs.back().triangles;
  }
  runCount = static_cast<int32_t>(runs.size());
  std::stable_sort(runs.begin(), runs.end(), [](const TMeshRun& a, const TMeshRun& b) {
    const float alphaA = a.material ? a.material->alpha : 1.0f;
    const float alphaB = b.material ? b.material->alpha : 1.0f;
    return alphaA > alphaB;
  });
}

void TMesh::ComputeMissingNormals() {
  std::vector<uint8_t> wanted(vertices.size(), 0);
  for (int v : withoutNormals)
    if (v >= 0 && static_cast<size_t>(v) < vertices.size()) wanted[static_cast<size_t>(v)] = 1;
  for (size_t v = 0; v < vertices.size(); ++v)
    if (wanted[v]) vertices[v].nx = vertices[v].ny = vertices[v].nz = 0.0f;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const size_t a = static_cast<size_t>(indices[t]), b = static_cast<size_t>(indices[t + 1]),
                 c = static_cast<size_t>(indices[t + 2]);
    if (!wanted[a] && !wanted[b] && !wanted[c]) continue;
    const TVector pa(vertices[a].x, vertices[a].y, vertices[a].z), pb(vertices[b].x, vertices[b].y, vertices[b].z),
        pc(vertices[c].x, vertices[c].y, vertices[c].z);
    const TVector n = (pb - pa).Cross(pc - pa);
    for (size_t v : {a, b, c}) {
      if (!wanted[v]) continue;
      vertices[v].nx += n.x;
      vertices[v].ny += n.y;
      vertices[v].nz += n.z;
    }
  }
  for (size_t v = 0; v < vertices.size(); ++v)
    if (wanted[v]) NormaliseSummedNormal(vertices[v]);
  withoutNormals.clear();
}

void TMesh::ComputeNormals() {
  for (TMeshVertex& v : vertices) v.nx = v.ny = v.nz = 0.0f;
  cornerPositions.reserve(cornerPositions.size() + indices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    TMeshVertex& a = vertices[static_cast<size_t>(indices[t])];
    TMeshVertex& b = vertices[static_cast<size_t>(indices[t + 1])];
    TMeshVertex& c = vertices[static_cast<size_t>(indices[t + 2])];
    const TVector pa(a.x, a.y, a.z), pb(b.x, b.y, b.z), pc(c.x, c.y, c.z);
    cornerPositions.push_back(pa);
    cornerPositions.push_back(pb);
    cornerPositions.push_back(pc);
    const TVector n = (pb - pa).Cross(pc - pa);
    for (TMeshVertex* v : {&a, &b, &c}) {
      v->nx += n.x;
      v->ny += n.y;
      v->nz += n.z;
    }
  }
  for (TMeshVertex& v : vertices) NormaliseSummedNormal(v);
  hasNormals = 1;
}

void TMesh::BuildGpuGroups(MeshUpload upload) {
  bbMin = TVector(100000, 100000, 100000);
  bbMax = TVector(-100000, -100000, -100000);
  if (objectStarts.size() <= 1) return;
  const size_t objects = objectStarts.size() - 1;
  if (objects + static_cast<size_t>(groupCount) > kMaxGroups) {
    oxu::ReportLoadError("OBJ", folder.empty() ? std::string("mesh") : folder,
                         std::to_string(objects) + " objects, only the first " +
                             std::to_string(kMaxGroups - groupCount) + " become groups");
  }
  const int vertexTotal = static_cast<int>(vertices.size());
  for (size_t o = 0; o < objects && groupCount < kMaxGroups; ++o) {
    TMeshGroup& g = groups[groupCount];
    ++groupCount;
    const int s = objectStarts[o], e = objectStarts[o + 1];
    const int objectIndices = 3 * std::max(0, e - s);
    g.Allocate(vertexTotal, objectIndices, false);
    TVector sum(0, 0, 0);
    for (int k = 0; k < vertexTotal; ++k) {
      const TMeshVertex& v = vertices[static_cast<size_t>(k)];
      const float p[3] = {scale.x * v.x + offset.x, scale.y * v.y + offset.y, scale.z * v.z + offset.z};
      for (int a = 0; a < 3; ++a) {
        g.positions[3 * k + a] = p[a];
        if (p[a] < bbMin.Component(a)) bbMin.Component(a) = p[a];
        if (p[a] > bbMax.Component(a)) bbMax.Component(a) = p[a];
      }
      sum += TVector(v.x, v.y, v.z);
    }
    const TVector average = vertexTotal > 0 ? sum * (1.0f / static_cast<float>(vertexTotal)) : TVector(0, 0, 0);
    oxu::ConsoleLine() << "Average BB: " << average.x << ", " << average.y << ", " << average.z;
    for (int k = 0; k < vertexTotal; ++k) {
      const TMeshVertex& v = vertices[static_cast<size_t>(k)];
      g.colours[3 * k] = v.nx;
      g.colours[3 * k + 1] = v.ny;
      g.colours[3 * k + 2] = v.nz;
      g.normals[3 * k] = v.u;
      g.normals[3 * k + 1] = v.v;
      g.normals[3 * k + 2] = 1.0f;
      g.vertexValues[k] = 0.0f;
    }
    if (objectIndices > 0) std::copy_n(indices.begin() + 3 * s, objectIndices, g.indices.get());
    if (upload == MeshUpload::Gpu) g.CreateGpuObjects();
    g.FillBuffers(g.positions.get(), g.colours.get(), g.normals.get(), vertexTotal, g.indices.get(), objectIndices);
  }
}
