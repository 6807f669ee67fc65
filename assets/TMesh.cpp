/*
 * Implements the mesh's quantization helpers, clearing, drawing and geometry edits. A mesh can
 * hold two models side by side: the groups, of which the first groupCount are in use, and the OBJ
 * model, whose triangle list objectStarts cuts into objects. Draw chooses between them by
 * gpuGroups. The geometry methods work on the OBJ vertices and indices alone, so groups already
 * built do not follow their edits.
 */
#include "assets/TMesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

void (*loadProgressCallback)(double step, unsigned count) = nullptr;

// Going through a 64-bit integer makes values outside 16 bits wrap in a defined way: 65537.9 gives
// 1 and -1 gives 65535. The limit of 9.0e18 lies just under 2^63, the end of the 64-bit range.
uint16_t QuantizeLow16(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return 0;
  return static_cast<uint16_t>(static_cast<int64_t>(value));
}

// Wraps in the same way at 8 bits: 300 gives 44.
uint8_t QuantizeLow8(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(value));
}

// Over a box axis from 0 to 1, 0.5 scales to 32767.5 and stores 32767, while 1 stores 65535. The
// coordinate must lie within the box, because one outside wraps instead of clamping: 2 scales to
// 131070 and stores 65534. The zero-range test prevents a division by zero.
uint16_t QuantizeOverRange(float p, float min, float max) {
  const float range = max - min;
  if (range == 0.0f) return 0;
  const float difference = p - min;
  return QuantizeLow16(static_cast<double>(difference) * 65535.0 / static_cast<double>(range));
}

// Word 0 gives min and 65535 gives max, up to float rounding. Since storing truncates, a restored
// coordinate can be off by about one step, (max - min) / 65535. A flat axis restores to min.
float RestoreOverRange(uint16_t q, float min, float max) {
  return static_cast<float>(q) / 65535.0f * (max - min) + min;
}

bool QuantizableBox(const float box[6]) {
  // The extent needs its own test because two finite corners can be too far apart for a float:
  // -3e38 and 3e38 differ by 6e38, which overflows to infinity.
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(box[a]) || !std::isfinite(box[3 + a]) || !std::isfinite(box[3 + a] - box[a])) return false;
  }
  return true;
}

std::string BoxText(const float box[6]) {
  std::ostringstream text;
  text << "(" << box[0] << ", " << box[1] << ", " << box[2] << ") to (" << box[3] << ", " << box[4] << ", " << box[5] << ")";
  return text.str();
}

TMesh::TMesh() = default;

TMesh::~TMesh() { Clear(); }

void TMesh::Clear() {
  hasPositions = hasUVs = hasNormals = hasTextures = 0;
  positionCount = uvCount = normalCount = triangleCount = materialCount = runCount = 0;
  center = TVector(0, 0, 0);
  extent[0] = extent[1] = extent[2] = 0;
  maxExtent = 0;
  folder.clear();
  runs.clear();
  materials.clear();
  vertices.clear();
  indices.clear();
  triangleMaterials.clear();
  filePositions.clear();
  fileUVs.clear();
  fileNormals.clear();
  materialIndex.clear();
  vertexLookupFirst.clear();
  vertexLookupNext.clear();
}

void TMesh::ClearGroups() {
  // The second bound keeps the loop inside the table whatever groupCount holds.
  for (int i = 0; i < groupCount && i < kMaxGroups; ++i) groups[i].Release();
  groupCount = 0;
}

void TMesh::NumberGroups() {
  for (int i = 0; i < kMaxGroups; ++i) groups[i].id = i;
}

void TMesh::UploadGroups() {
  for (int i = 0; i < groupCount; ++i) {
    TMeshGroup& g = groups[i];
    // Groups that already have GPU objects are skipped, so calling this again creates no second
    // set.
    if (!g.HasGpuObjects()) g.CreateGpuObjects();
  }
}

void TMesh::Draw(int group) {
  if (gpuGroups) {
    DrawGroups(group);
    return;
  }
  if (!objLoaded || objectStarts.size() < 2) return;
  // The last entry of objectStarts only closes the list. With {0, 12, 20} there are two objects,
  // and object 1 is triangles 12 to 19: 24 indices starting at index 36.
  const int objects = static_cast<int>(objectStarts.size()) - 1;
  int first = 0, last = objects - 1;
  if (group != -1) {
    if (group < 0 || group >= objects) return;
    first = last = group;
  }
  const char* base = reinterpret_cast<const char*>(vertices.data());
  // The lit material programs read only generic attributes for the normal and colour: a driver need
  // not tie the conventional normal and colour to them.
  constexpr GLuint kNormalAttribute = 2, kColourAttribute = 3;
  GLfloat savedNormal[4], savedColour[4], colour[4], normal[4] = {0, 0, 1, 1};
  // Current attribute values are context state that outlives the draw, so they are read before
  // anything below changes them.
  glGetVertexAttribfv(kNormalAttribute, GL_CURRENT_VERTEX_ATTRIB, savedNormal);
  glGetVertexAttribfv(kColourAttribute, GL_CURRENT_VERTEX_ATTRIB, savedColour);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glVertexAttrib4fv(kColourAttribute, colour);
  if (!hasNormals) {
    // This query fills three floats; the fourth keeps its initial 1 and is not passed on.
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glVertexAttrib3fv(kNormalAttribute, normal);
  }
  for (int o = first; o <= last; ++o) {
    const int s = objectStarts[static_cast<size_t>(o)];
    const int e = objectStarts[static_cast<size_t>(o) + 1];
    if (e <= s) continue;
    // With no array buffer bound, the pointers below are addresses in client memory; with one
    // bound, OpenGL would take them as offsets into it. The offsets 12 and 20 and the stride 32
    // follow TMeshVertex.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (hasPositions) {
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, 32, base);
    }
    if (hasUVs) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 32, base + 12);
    }
    if (hasNormals) {
      glEnableVertexAttribArray(kNormalAttribute);
      glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, 32, base + 20);
    }
    // The indices come from client memory too, so no element array buffer may be bound when Draw
    // is called.
    glDrawElements(GL_TRIANGLES, 3 * (e - s), GL_UNSIGNED_INT, indices.data() + 3 * static_cast<size_t>(s));
    if (hasNormals) glDisableVertexAttribArray(kNormalAttribute);
    if (hasPositions) glDisableClientState(GL_VERTEX_ARRAY);
    if (hasUVs) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  // Drawing with an attribute array enabled leaves that attribute's current value undefined, so
  // the normal is put back even when only the array supplied it.
  glVertexAttrib4fv(kNormalAttribute, savedNormal);
  glVertexAttrib4fv(kColourAttribute, savedColour);
}

void TMesh::DrawGroups(int group) {
  if (group == -1) {
    for (int i = 0; i < groupCount; ++i) groups[i].Draw();
  } else if (group >= 0 && group < kMaxGroups) {
    groups[group].Draw();
  }
}

// Draws the groups' triangles, not boxes, in immediate mode with one grey per corner. The light
// turns in the xz plane: angle 0 points it along +z and a quarter turn along +x.
void TMesh::DrawBounds(bool valueColour, int group, float angle, bool useValue, bool lit) {
  const TVector light(std::sin(angle), 0.0f, std::cos(angle));
  glBegin(GL_TRIANGLES);
  if (valueColour) glColor3f(1, 1, 1);
  const int first = group == -1 ? 0 : group;
  const int last = group == -1 ? groupCount - 1 : group;
  for (int gi = std::max(first, 0); gi <= last && gi < kMaxGroups; ++gi) {
    const TMeshGroup& g = groups[gi];
    if (!g.positions) continue;
    const int triangles = g.indexCount / 3;
    for (int t = 0; t < triangles; ++t) {
      for (int c = 0; c < 3; ++c) {
        const int k = g.indices[3 * t + c];
        if (k < 0 || k >= g.vertexCount) continue;
        // The shading direction is read from the colours array, while the factor applied under
        // useValue is the third component of the normals array.
        TVector n(g.colours[3 * k], g.colours[3 * k + 1], g.colours[3 * k + 2]);
        n = -TVector::Unit(n);
        // Maps the dot product from -1..1 to 0..1, so a corner at right angles to the light gets
        // 0.5 instead of black. At angle 0 a stored direction of (0, 0, -1) is negated to (0, 0,
        // 1) and gets full white.
        float shade = lit ? static_cast<float>(0.5 * static_cast<double>(TVector::Dot(n, light)) + 0.5) : 1.0f;
        if (useValue) shade *= g.normals[3 * k + 2];
        glColor3f(shade, shade, shade);
        glVertex3f(g.positions[3 * k], g.positions[3 * k + 1], g.positions[3 * k + 2]);
      }
    }
  }
  glEnd();
}

void TMesh::ComputeBounds(TVector& outCenter, float& ex, float& ey, float& ez, float& outMaxExtent) const {
  // The limits start inverted so that the first vertex replaces both. Without vertices they stay
  // that way, giving a zero centre and extents of negative infinity, so the extents mean something
  // only when there is at least one vertex.
  TVector lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const TMeshVertex& v : vertices) {
    lo.x = std::min(lo.x, v.x);
    lo.y = std::min(lo.y, v.y);
    lo.z = std::min(lo.z, v.z);
    hi.x = std::max(hi.x, v.x);
    hi.y = std::max(hi.y, v.y);
    hi.z = std::max(hi.z, v.z);
  }
  outCenter = TVector((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
  ex = hi.x - lo.x;
  ey = hi.y - lo.y;
  ez = hi.z - lo.z;
  const float larger = ey > ex ? ey : ex;
  outMaxExtent = ez > larger ? ez : larger;
}

TVector TMesh::GroupCenter(int object) const {
  if (!objLoaded || object < 0 || static_cast<size_t>(object) + 1 >= objectStarts.size()) return TVector(0, 0, 0);
  const int s = objectStarts[static_cast<size_t>(object)];
  const int e = objectStarts[static_cast<size_t>(object) + 1];
  // An object without triangles has no centroid; the zero vector stands for it.
  if (e <= s) return TVector(0, 0, 0);
  TVector sum(0, 0, 0);
  // Averages the triangles' centroids with equal weight, so a small triangle counts as much as a
  // large one and finely divided areas pull the result towards them.
  for (int t = s; t < e; ++t) {
    TVector corners(0, 0, 0);
    for (int c = 0; c < 3; ++c) {
      const TMeshVertex& v = vertices[static_cast<size_t>(indices[3 * static_cast<size_t>(t) + c])];
      corners += TVector(v.x, v.y, v.z);
    }
    sum += corners * 0.33333f;
  }
  return sum * (1.0f / static_cast<float>(e - s));
}

void TMesh::FitToSize(float size, bool centreIt) {
  TVector c;
  float ex, ey, ez, m;
  ComputeBounds(c, ex, ey, ez, m);
  // The longest side becomes size and the proportions stay: extents 2, 4, 1 fitted to 10 use
  // factor 2.5 and become 5, 10, 2.5. The model must have some extent, since m is the divisor.
  // Without centreIt the scaling is about the origin, so the box centre moves as well.
  const float factor = size / m;
  const TVector shift = centreIt ? -c : TVector(0, 0, 0);
  for (TMeshVertex& v : vertices) {
    v.x = (v.x + shift.x) * factor;
    v.y = (v.y + shift.y) * factor;
    v.z = (v.z + shift.z) * factor;
  }
  ComputeBounds(center, extent[0], extent[1], extent[2], maxExtent);
}

void TMesh::FlipWinding() {
  // Corners (0, 1, 2) become (0, 2, 1), which reverses the facing side; the normals are negated
  // with them so that lighting agrees. A second call restores the model.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
  for (TMeshVertex& v : vertices) {
    v.nx = -v.nx;
    v.ny = -v.ny;
    v.nz = -v.nz;
  }
}

// The shift comes before the scale: x = 1 with t.x = 2 and s = 3 gives 9. Unlike FitToSize, this
// leaves center, extent and maxExtent at their earlier values.
void TMesh::TranslateScale(float s, const TVector& t) {
  for (TMeshVertex& v : vertices) {
    v.x = (v.x + t.x) * s;
    v.y = (v.y + t.y) * s;
    v.z = (v.z + t.z) * s;
  }
}
