/*
 * Fills CPU float arrays with particle samples, one texel each, and hands them to OpenGL textures.
 * For meshes, CreateFromMesh runs the whole chain on the render thread, while LoadAndSample does
 * the CPU half and leaves the textures to Allocate and Upload. SampleMesh, SampleLines and
 * SampleFaceList start again at texel 0 and wrap at the end of the grid, so a later run overwrites
 * an earlier one. The arrays must exist before sampling, and Upload releases them, so sampling
 * again needs a new allocation. LoadObjText stands apart: it parses polygons into faces, draws
 * their outlines through SampleLines and uploads the result itself.
 */
#include "assets/TextureObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "assets/BinaryReader.h"
#include "platform/Console.h"
#include "platform/Random.h"
#include "platform/TextNumber.h"

namespace {

// Null data reserves storage without defining its contents. The new texture stays bound to
// GL_TEXTURE_2D on return.
void CreateTexture(uint32_t& name, GLint internalFormat, GLenum format, int width, int height, const float* data) {
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_FLOAT, data);
  // Only level 0 exists, and the default minifying filter expects mipmaps, so without this the
  // texture would be incomplete. Nearest filtering also keeps neighbouring texels, which are
  // unrelated points, from being mixed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

TVector Blend(const TVector& a, float u, const TVector& b, float v, const TVector& c, float w) {
  return (a * u + b * v) + c * w;
}

// A point of the triangle p0 p1 p2 from two uniform draws in [0, 1], with its barycentric weights
// (u for p0, v for p1, w for p2): draws beyond the triangle's diagonal (u + v > 1) fold back into it.
struct TrianglePoint {
  float u, v, w;
  TVector p;
};

// Draws u = 0.8, v = 0.6 sum to 1.4 and become 0.2 and 0.4, which leaves w = 0.4; unfolded, w
// would be -0.4 and the point would lie outside the triangle. The fold mirrors one half of the
// unit square onto the other, so the points stay evenly spread. Callers must blend with the
// returned weights, not with their raw draws.
TrianglePoint PointInTriangle(const TVector& p0, const TVector& p1, const TVector& p2, float u, float v) {
  if (u + v > 1) {
    u = 1 - u;
    v = 1 - v;
  }
  const float w = 1 - u - v;
  return {u, v, w, (p0 * u + p1 * v) + p2 * w};
}

// Points on a face of the box count as inside. A box whose minimum exceeds its maximum on some
// axis rejects every finite point.
bool OutsideBox(const TVector& p, const TVector& boxMin, const TVector& boxMax) {
  return p.z > boxMax.z || p.z < boxMin.z || p.x < boxMin.x || p.y < boxMin.y || p.x > boxMax.x || p.y > boxMax.y;
}

}  // namespace

TextureObject::FloatArray TextureObject::ZeroedFloats(size_t count) {
  // Blocks this large come straight from the system as zero pages, so calloc returns them untouched:
  // they are first touched where the samples are written (on the loader thread), not here, which
  // spares the render thread most of a second per source on machines with slow page faults.
  void* block = std::calloc(std::max<size_t>(count, 1), sizeof(float));
  // calloc may return null for a size of zero, so the count is raised to at least 1 above; null
  // here therefore means that the memory could not be had.
  if (!block) throw std::bad_alloc();
  return FloatArray(static_cast<float*>(block));
}

// A width or height of zero or less gives a texel count of 0: the arrays then hold one float each,
// and the sampling methods and Upload return early on that count.
void TextureObject::AllocateArrays(int w, int h) {
  width = w;
  height = h;
  const size_t texels = static_cast<size_t>(TexelCount());
  positions = ZeroedFloats(4 * texels);
  colors = ZeroedFloats(4 * texels);
  uvs = ZeroedFloats(3 * texels);
  seed = 4134;
}

void TextureObject::Allocate(int w, int h) {
  AllocateArrays(w, h);
  CreateTexture(positionTexture, GL_RGBA16F, GL_RGBA, width, height, nullptr);
  CreateTexture(colorTexture, GL_RGBA, GL_RGBA, width, height, nullptr);
  CreateTexture(uvTexture, GL_RGB, GL_RGB, width, height, nullptr);
}

// True means that the mesh was loaded, not that a texel was filled: SampleMesh returns nothing,
// and the box may reject every draw. The density is stored first because SampleMesh reads it from
// the object, so it changes even when the load fails.
bool TextureObject::LoadAndSample(const std::string& path, int, int, int multA, int multB, TVector extra,
                                  TVector boxMin, TVector boxMax, float sampleDensity) {
  density = sampleDensity;
  if (!mesh.LoadObjb(path, loadScale, forceRaw, MeshUpload::CpuOnly)) return false;
  SampleMesh(multA, multB, extra, boxMin, boxMax);
  return true;
}

// There is no range check: k must lie in [0, TexelCount()) and all three arrays must be allocated.
// The third float of the uv texel is not written and keeps its zero.
void TextureObject::WriteSample(int k, const TVector& p, float group, const TVector& colour, float fourth,
                                const TVector& n) {
  // The index is widened before the multiplication, so 4 x k cannot overflow an int on a very
  // large grid.
  float* position = &positions[4 * static_cast<size_t>(k)];
  position[0] = p.x;
  position[1] = p.y;
  position[2] = p.z;
  position[3] = group;
  float* colourTexel = &colors[4 * static_cast<size_t>(k)];
  colourTexel[0] = colour.x;
  colourTexel[1] = colour.y;
  colourTexel[2] = colour.z;
  colourTexel[3] = fourth;
  float* uv = &uvs[3 * static_cast<size_t>(k)];
  uv[0] = n.x;
  uv[1] = n.y;
}

void TextureObject::SampleMesh(int multA, int multB, TVector, TVector boxMin, TVector boxMax) {
  const int texels = TexelCount();
  // Cleared before the checks, so a run that is refused leaves 0 and not the count of an earlier
  // run.
  sampleCount = 0;
  if (!positions || !colors || !uvs || texels == 0) {
    oxu::ReportLoadError("TGObject", "particle source", "sampled before its arrays were allocated");
    return;
  }
  // The product is formed in 64 bits and then cut to 32, which avoids signed overflow but wraps:
  // 65536 x 65536 becomes 0, and no triangle gets a draw.
  const float multiplier = static_cast<float>(static_cast<int32_t>(static_cast<int64_t>(multA) * multB));
  int k = 0;
  for (int gi = 0; gi < mesh.groupCount; ++gi) {
    const TMeshGroup& g = mesh.groups[gi];
    // A skipped group still uses up its number, so the group value stored in a texel remains the
    // index into mesh.groups.
    if (!g.positions || !g.indices) continue;
    const int triangles = g.indexCount / 3;
    for (int t = 0; t < triangles; ++t) {
      const int i0 = g.indices[3 * t], i1 = g.indices[3 * t + 1], i2 = g.indices[3 * t + 2];
      // Must come before the corner reads below, which index the vertex arrays unchecked. One bad
      // index drops its triangle only.
      if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= g.vertexCount || i1 >= g.vertexCount || i2 >= g.vertexCount) continue;
      auto at = [](const float* a, int i) { return TVector(a[3 * i], a[3 * i + 1], a[3 * i + 2]); };
      const TVector p0 = at(g.positions.get(), i0), p1 = at(g.positions.get(), i1), p2 = at(g.positions.get(), i2);
      const TVector c0 = at(g.colours.get(), i0), c1 = at(g.colours.get(), i1), c2 = at(g.colours.get(), i2);
      const TVector n0 = at(g.normals.get(), i0), n1 = at(g.normals.get(), i1), n2 = at(g.normals.get(), i2);
      const float twiceArea = (p0 - p1).Cross(p2 - p1).Length();
      // With no density set, a right triangle with legs 1 and 0.5 has twice the area 0.5, so a
      // multiplier of 1 gives 12.5; the loop runs for l = 0 to 12, which is 13 draws. A set
      // density gives each triangle the same number whatever its size. Zero or negative results
      // give no draws.
      const float draws = multiplier * (density > 0 ? density : twiceArea * 25);
      // A triangle with non-finite corners would ask for endless draws: it gets none.
      if (!std::isfinite(draws)) continue;
      for (int64_t l = 0; static_cast<float>(l) < draws; ++l) {
        if (k >= texels) k = 0;
        // Two statements fix the order u, then v, which function arguments would leave to the
        // compiler. Both steps are taken before the box test, so a rejected draw still advances
        // the generator, and the box decides which draws are kept without shifting the sequence.
        const float drawU = NextRandom();
        const float drawV = NextRandom();
        const auto [u, v, w, p] = PointInTriangle(p0, p1, p2, drawU, drawV);
        if (OutsideBox(p, boxMin, boxMax)) continue;
        WriteSample(k, p, static_cast<float>(gi), Blend(c0, u, c1, v, c2, w), (v * n1.z + u * n0.z) + w * n2.z,
                    Blend(n0, u, n1, v, n2, w));
        ++k;
        if (k % 100000 == 0) std::printf("%d\n", k);
        // Wrapping after the progress print lets a full grid be reported, and keeps k a valid next
        // index when the loops end.
        if (k >= texels) k = 0;
      }
    }
  }
  // This is a ring position, not a total: 2500 accepted samples on 1000 texels end at 500, and
  // exactly 1000 end at 0.
  sampleCount = k;
  // One call per line: sources may be sampled side by side.
  std::printf("TGObject Maxcounter: %d/ %d\n", k, texels);
  std::fflush(stdout);
}

// Needs the texture names made by Allocate. Both parameters are ignored; the stored size is used.
void TextureObject::Upload(int, int) {
  if (TexelCount() == 0) return;
  const struct {
    uint32_t name;
    GLint internalFormat;
    GLenum format;
    const float* data;
  } textures[] = {{positionTexture, GL_RGBA16F, GL_RGBA, positions.get()},
                  {colorTexture, GL_RGBA, GL_RGBA, colors.get()},
                  {uvTexture, GL_RGB, GL_RGB, uvs.get()}};
  for (const auto& t : textures) {
    glBindTexture(GL_TEXTURE_2D, t.name);
    glTexImage2D(GL_TEXTURE_2D, 0, t.internalFormat, width, height, 0, t.format, GL_FLOAT, t.data);
  }
  // After this the pointers are null, so a second Upload without a new allocation would redefine
  // the textures with undefined contents.
  positions.reset();
  colors.reset();
  uvs.reset();
}

bool TextureObject::CreateFromMesh(const std::string& path, int w, int h, int multA, int multB, TVector extra,
                                   TVector boxMin, TVector boxMax, float sampleDensity) {
  Allocate(w, h);
  density = sampleDensity;
  const bool loaded = mesh.LoadObjb(path, loadScale, forceRaw, MeshUpload::Gpu);
  if (loaded) SampleMesh(multA, multB, extra, boxMin, boxMax);
  // Runs after a failed load too, so the textures then hold the zeros of the fresh arrays and the
  // arrays are still released.
  Upload(w, h);
  return loaded;
}

// Writes count points from one end towards the other and advances the caller's counter, so
// successive edges follow each other in the ring. The uv array is neither needed nor touched.
void TextureObject::AddLineSamples(TVector from, TVector to, int& counter, int count, TVector color) {
  const int texels = TexelCount();
  if (texels == 0 || !positions || !colors) return;
  for (int i = 0; i < count; ++i) {
    if (counter >= texels) counter = 0;
    // The end point is left out: a count of 4 gives the fractions 0, 0.25, 0.5 and 0.75. On a
    // closed outline the next edge starts there, so corners are not doubled. A count of zero or
    // less never reaches the division.
    const TVector p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(count));
    float* position = &positions[4 * static_cast<size_t>(counter)];
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    position[3] = 0;
    float* colour = &colors[4 * static_cast<size_t>(counter)];
    colour[0] = color.x;
    colour[1] = color.y;
    colour[2] = color.z;
    colour[3] = 1.0f;
    ++counter;
    if (counter % 100000 == 0) std::printf("%d \n", counter);
    if (counter >= texels) counter = 0;
  }
}

void TextureObject::SampleLines(int rings, int pointsPerEdge, TVector color) {
  int counter = 0;
  if (faces.empty()) sampleCount = 0;
  for (const TextureObjectFace& face : faces) {
    const size_t m = face.positions.size();
    if (m < 2) continue;
    TVector c(0, 0, 0);
    for (const TVector& p : face.positions) c += p;
    c *= 1.0f / static_cast<float>(m);
    // The cross product of the directions from the centre to the first two corners points along
    // the face's normal; its length is the sine of the angle between them, not 1.
    const TVector d = TVector::Unit(face.positions[0] - c).Cross(TVector::Unit(face.positions[1] - c));
    // Maps the facing from about -1..1 to 0..1: d = (0, 0, 1) gives 0.8535 and d = (0, 0, -1)
    // gives 0.1465. A face of two distinct corners has d near zero and gets 0.5.
    const float shade = (0.707f * d.x + 0.707f * d.z) * 0.5f + 0.5f;
    for (int j = 0; j < rings; ++j) {
      // Ring 0 is the outline itself and later rings shrink towards the centre without reaching
      // it: 4 rings use 0, 0.25, 0.5 and 0.75.
      const float f = static_cast<float>(j) / static_cast<float>(rings);
      for (size_t e = 0; e < m; ++e) {
        const TVector& pe = face.positions[e];
        const TVector& pn = face.positions[(e + 1) % m];
        // The 0.75 scales about the origin, not the face's centre. A corner at x = 4 with its
        // centre at 0 and f = 0.25 moves to 3, then to 2.25.
        const TVector a = (pe + (c - pe) * f) * 0.75f;
        const TVector b = (pn + (c - pn) * f) * 0.75f;
        // Half of pointsPerEdge, rounded towards zero: 5 gives 2 samples per edge, and 1 gives
        // none.
        AddLineSamples(a, b, counter, static_cast<int>(static_cast<float>(pointsPerEdge) * 0.5f), color * shade);
      }
    }
  }
  sampleCount = counter;
}

// Scatters points over the triangle made by the first three corners of each face. Unlike
// SampleMesh it does not read density, and it draws from oxu::NextRandom, so neither SetSeed nor
// the object's own seed affects the result.
void TextureObject::SampleFaceList(int multA, int multB, TVector, TVector boxMin, TVector boxMax) {
  const int texels = TexelCount();
  if (texels == 0 || !positions || !colors || !uvs) return;
  const float multiplier = static_cast<float>(static_cast<int32_t>(static_cast<int64_t>(multA) * multB));
  int k = 0;
  for (const TextureObjectFace& face : faces) {
    if (face.positions.size() < 3) continue;
    // Faces may carry fewer colours, normals or values than corners; a missing entry counts as
    // zero.
    auto corner = [](const std::vector<TVector>& list, size_t i) { return i < list.size() ? list[i] : TVector(0, 0, 0); };
    auto value = [&](size_t i) { return i < face.values.size() ? face.values[i] : 0.0f; };
    const TVector p0 = face.positions[0], p1 = face.positions[1], p2 = face.positions[2];
    const float draws = 25 * (p0 - p1).Cross(p2 - p1).Length() * multiplier;
    if (!std::isfinite(draws)) continue;
    for (int64_t l = 0; static_cast<float>(l) < draws; ++l) {
      if (k >= texels) k = 0;
      const float drawU = static_cast<float>(oxu::NextRandom()) / 32767.0f;
      const float drawV = static_cast<float>(oxu::NextRandom()) / 32767.0f;
      const auto [u, v, w, p] = PointInTriangle(p0, p1, p2, drawU, drawV);
      if (OutsideBox(p, boxMin, boxMax)) continue;
      const TVector colour = Blend(corner(face.colors, 0), u, corner(face.colors, 1), v, corner(face.colors, 2), w);
      const float fourth = (v * value(1) + u * value(0)) + w * value(2);
      const TVector n = Blend(corner(face.normals, 0), u, corner(face.normals, 1), v, corner(face.normals, 2), w);
      WriteSample(k, p, static_cast<float>(face.group), colour, fourth, n);
      ++k;
      if (k % 500000 == 0) std::printf("%d\n", k);
      if (k >= texels) k = 0;
    }
  }
  sampleCount = k;
}

namespace {

// Character cursor of the outline text path.
struct TextCursor {
  const char* p;
  const char* end;
  // Returns whether a character is left, so callers may read *p only after true. The cast to
  // unsigned char is required because isspace is undefined for negative values.
  bool SkipBlanks() {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p < end;
  }
  // The view points into the file's bytes, which must outlive it; an empty word means the end of
  // the text.
  std::string_view Word() {
    SkipBlanks();
    const char* start = p;
    while (p < end && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    return std::string_view(start, static_cast<size_t>(p - start));
  }
  // For the last Float that failed on a number no float holds: its description and where it stood.
  std::string refused = {};
  const char* refusedAt = nullptr;
  // A word that is one number by the text-number rule.
  bool Float(float& out) {
    const std::string_view w = Word();
    if (w.empty()) return false;
    const oxu::TextFloat read = oxu::ReadTextFloat(w);
    refused = read.Refused() ? oxu::DescribeRefusedNumber(w.data(), read) : std::string();
    refusedAt = w.data();
    // The whole word must be consumed, so a number with trailing characters fails. In that case
    // refused stays empty, which is how LoadObjText tells a malformed word from a number no float
    // holds.
    if (!read.Read() || read.end != w.data() + w.size()) return false;
    out = read.value;
    return true;
  }
  bool Int(int& out) {
    // from_chars does not skip blanks itself. On failure p stays at the start of the number.
    if (!SkipBlanks()) return false;
    const auto r = std::from_chars(p, end, out);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    return true;
  }
};

}  // namespace

bool TextureObject::LoadObjText(const std::string& path, int w, int h, int rings, int pointsPerEdge, TVector color) {
  width = w;
  height = h;
  const size_t texels = static_cast<size_t>(TexelCount());
  positions = ZeroedFloats(4 * texels);
  colors = ZeroedFloats(4 * texels);
  oxu::ConsoleLine() << "TGObject loading: " << path;
  // The textures are made before the file is read, so they exist, filled with zeros, even when the
  // load fails.
  CreateTexture(positionTexture, GL_RGBA16F, GL_RGBA, width, height, positions.get());
  CreateTexture(colorTexture, GL_RGB, GL_RGBA, width, height, colors.get());

  std::vector<uint8_t> bytes;
  std::string reason;
  bool ok = oxu::ReadWholeFile(path, bytes, &reason);
  if (!ok) oxu::ReportLoadError("TGObject", path, reason);
  TextCursor in{reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size()};
  std::vector<TVector> corners;
  std::string_view word;
  while (ok && !(word = in.Word()).empty() && word != "v") {
  }
  // Reads one unbroken run of "v" entries. The first other word ends it, and so does a malformed
  // coordinate; the corners read before that are kept and the search for "f" goes on from there.
  while (ok && word == "v") {
    TVector p;
    if (!in.Float(p.x) || !in.Float(p.y) || !in.Float(p.z)) {
      // Such a corner would spread through every sample of its faces: the file is refused.
      if (!in.refused.empty()) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        oxu::ReportLoadError("TGObject", path,
                             "line " + std::to_string(oxu::LineAt(text, in.refusedAt)) + ": vertex " +
                                 std::to_string(corners.size() + 1) + ": " + in.refused);
        ok = false;
        corners.clear();
      }
      break;
    }
    corners.push_back(p);
    word = in.Word();
  }
  while (ok && !word.empty() && word != "f") word = in.Word();
  bool parsing = ok && word == "f";
  bool outside = false;
  while (parsing) {
    // The text "f 1// 2// 3//" gives one face of corners 1, 2 and 3: each pass reads an index,
    // steps over two characters and looks at what follows. An "f" starts the next face; the end of
    // the text finishes the last one.
    TextureObjectFace face;
    for (;;) {
      int index = 0;
      if (!in.Int(index)) {
        parsing = false;
        break;
      }
      // Each index is followed by a two-character separator such as "//".
      if (!in.SkipBlanks() || (++in.p, !in.SkipBlanks())) {
        parsing = false;
        break;
      }
      ++in.p;
      if (index < 1 || static_cast<size_t>(index) > corners.size()) {
        outside = true;
        oxu::ReportLoadError("TGObject", path, "corner index " + std::to_string(index) + " outside the " +
                                                   std::to_string(corners.size()) + " vertices");
        parsing = false;
        break;
      }
      // Indices in the file count from 1, hence the subtraction; the range check above makes it
      // valid.
      face.positions.push_back(corners[static_cast<size_t>(index) - 1]);
      if (!in.SkipBlanks()) {
        parsing = false;
        break;
      }
      if (*in.p == 'f') {
        ++in.p;
        break;
      }
    }
    // Also reached when parsing stops midway, so the corners gathered up to that point still form
    // a face.
    if (!face.positions.empty()) faces.push_back(std::move(face));
  }
  // No outline to sample: the textures stay zero, and the line tells it from a drawing.
  if (ok && faces.empty() && !outside) oxu::ReportLoadError("TGObject", path, "holds no faces");
  // Runs after a failed read too: with no faces it only sets sampleCount to 0, and the zeroed
  // arrays are uploaded below.
  SampleLines(rings, pointsPerEdge, color);
  glBindTexture(GL_TEXTURE_2D, positionTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, positions.get());
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  // Defines level 0 anew, so the colour texture ends up in this format and not in the one it was
  // created with.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, colors.get());
  // Emptied so that a later load does not draw these faces again. The two arrays stay allocated,
  // unlike after Upload.
  faces.clear();
  return ok;
}
