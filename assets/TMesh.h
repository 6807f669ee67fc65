// TMesh: the system's mesh. A fixed table of 200 GPU sub-meshes (TMeshGroup) filled by the ".objb"
// loader (with its quantized cache, the path followed by "comp") or built from the objects of an OBJ
// text file, plus the CPU model of that OBJ file (shared vertices, triangle indices, material runs,
// material slots) and two bounding boxes.
//
// File layouts (all little-endian, no padding):
//   ".objb": int32 G, int32 colour flag (1 = colours), int32 normal flag (1 = normals), then per
//     group int32 V, int32 I, float[3V] positions, [float[3V] normals], [float[3V] colours],
//     int32[I] indices into the group's own vertices.
//   cache: int32 G, float[3] box min, float[3] box max, then per group int32 V, int32 I,
//     uint16[3V] positions over the box, uint16[3V] normals ((n + 2) / 4), uint8[3V] colours,
//     int32[I] indices.
// A bad file prints one line naming it and the fault, leaves the mesh without groups (or without
// an OBJ model) and makes the loader return false; nothing is read past a file's end. A cache is bad
// too when its box is not finite (a corner or an extent infinite or not a number): LoadObjb then
// reads the ".objb" file instead and writes the cache anew, and it writes no cache for a mesh whose
// own box is not finite. An ".objb" file is bad when a position, normal or colour is not finite (a
// not-a-number or an infinity; a position also when the scale makes it overflow), and an OBJ text
// when a v, vn or vt number is not (also "nan", "inf" or one beyond the float range). A file
// without vertices loads (no groups, or empty ones) with one line naming it, and gets no cache; so
// does an OBJ text with positions but no face.
//
// Threads: loads with MeshUpload::CpuOnly are CPU-only and safe on a loader thread (the groups get
// CPU arrays only; UploadGroups later creates their GPU objects on the render thread). Loads with
// MeshUpload::Gpu, UploadGroups and every Draw need the render thread. One mesh belongs to one thread
// at a time; several threads may load the same path into different meshes at once (the cache is
// published by an atomic rename).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/TMaterial.h"
#include "assets/TMeshGroup.h"
#include "math/TVector.h"

// One shared OBJ vertex, handed to OpenGL as interleaved client arrays with a stride of 32.
struct TMeshVertex {
  float x, y, z;     // byte 0
  float u, v;        // byte 12
  float nx, ny, nz;  // byte 20
};
static_assert(sizeof(TMeshVertex) == 32, "OBJ vertex stride");
static_assert(offsetof(TMeshVertex, u) == 12 && offsetof(TMeshVertex, nx) == 20, "OBJ vertex layout");

// A stretch of consecutive triangles with one material.
struct TMeshRun {
  int32_t firstIndex = 0;  // 3 x the first triangle's number
  int32_t triangles = 0;
  TMaterial* material = nullptr;  // into TMesh::materials
};

// Whether a load may make GL calls: Gpu on the render thread, CpuOnly on loader threads.
enum class MeshUpload { Gpu, CpuOnly };

// Called by the OBJ loader's two passes (step, count) when set; nothing in the system sets it.
extern void (*loadProgressCallback)(double step, unsigned count);

class TMesh {
 public:
  static constexpr int kMaxGroups = 200;

  TVector offset{0, 0, 0};  // added to every OBJ vertex when groups are built
  TVector scale{1, 1, 1};   // per-axis factors applied before offset
  TMeshGroup groups[kMaxGroups];
  // First triangle of each OBJ object, closed by the total; faces outside any object line (before
  // the first, or in a text without one) form the first object.
  std::vector<int> objectStarts;
  std::vector<std::array<int, 4>> quadFaces;
  std::vector<TVector> cornerPositions;
  int32_t groupCount = 0;
  TVector bbMax{0, 0, 0};
  TVector bbMin{0, 0, 0};
  TVector bbMid{0, 0, 0};
  uint8_t objLoaded = 0;
  uint8_t mirrorVertices = 1;
  uint8_t debugFile = 0;
  uint8_t gpuGroups = 0;
  uint8_t hasPositions = 0, hasUVs = 0, hasNormals = 0, hasTextures = 0;
  int32_t positionCount = 0, uvCount = 0, normalCount = 0, triangleCount = 0, materialCount = 0, runCount = 0;
  TVector center{0, 0, 0};
  float extent[3] = {0, 0, 0};
  float maxExtent = 0;
  std::string folder;
  std::vector<TMeshRun> runs;
  std::vector<TMaterial> materials;
  std::vector<TMeshVertex> vertices;
  std::vector<int> indices;
  std::vector<int> triangleMaterials;
  std::vector<float> filePositions, fileUVs, fileNormals;
  std::vector<int> faceUVs;
  std::map<std::string, int> materialIndex;
  // OBJ position index to the vertices made from it: the first in vertexLookupFirst[p] (-1 none),
  // the next after vertex k in vertexLookupNext[k] (-1 none). A chain per position instead of a map
  // keeps the vertex sharing of large files linear.
  std::vector<int> vertexLookupFirst;
  std::vector<int> vertexLookupNext;
  // Vertices of faces the OBJ reader read without the normals they name (the file holds other
  // normals): their normals come from the faces' shape.
  std::vector<int> withoutNormals;

  TMesh();
  ~TMesh();
  TMesh(const TMesh&) = delete;
  TMesh& operator=(const TMesh&) = delete;

  // Empties the OBJ model (flags, counts, bounds, lists, maps); groups and boxes stay.
  void Clear();
  // Drops every group's CPU arrays and sets groupCount to 0 (the state a failed load leaves).
  void ClearGroups();

  // ---- ".objb" files and their cache (TMeshObjb.cpp) ----
  // Reads the mesh through the cache "<path>comp" or from the file itself; see the file comment.
  // Without forceRaw the first load writes the cache and every load yields the quantized mesh; the
  // cache holds the mesh at scale 1 and the scale is applied after reading it. With forceRaw the
  // mesh is the full-precision raw read at the scale and the cache is neither read nor written.
  bool LoadObjb(const std::string& path, float scale = 1.0f, bool forceRaw = false,
                MeshUpload upload = MeshUpload::Gpu);
  // Reads the cache file whose full name is path. It carries the same 32-bit indices and yields the
  // same float arrays as the raw read, so once the file is in memory it is only a little faster.
  bool LoadObjbCompressed(const std::string& path, MeshUpload upload = MeshUpload::Gpu);
  // Writes the groups in use as an ".objb" file (see TMeshObjb.cpp for the edits it makes).
  bool SaveObjb(const std::string& path, bool hasColours = true, bool hasNormals = true);
  // Parsers of the two layouts over bytes in memory, CPU-only; name is used in messages.
  // ReadObjbBytes multiplies positions by scale and prints the two box lines.
  bool ReadObjbBytes(const uint8_t* data, size_t size, std::string_view name, float scale);
  bool ReadCacheBytes(const uint8_t* data, size_t size, std::string_view name);
  // The cache bytes of the groups in use over the current box.
  std::vector<uint8_t> BuildCacheBytes() const;
  // Render thread: creates and fills the GPU objects of groups loaded CPU-only.
  void UploadGroups();

  // ---- OBJ text (TMeshObj.cpp) ----
  bool LoadObj(const std::string& path, bool gpuGroups, MeshUpload upload = MeshUpload::Gpu);
  // Steps after the file is open, over OBJ text in memory: both passes, runs, bounds, normals and
  // (with gpuGroups) the groups. name is used in messages. Malformed numbers and short polygons are
  // taken as read and a face with an index outside its lists is skipped (TMeshObj.cpp says how);
  // false, with the OBJ model empty, for a v, vn or vt number that is not finite and for a text too
  // large for the model's 32-bit counts.
  // CPU-only with MeshUpload::CpuOnly.
  bool LoadObjText(const char* text, size_t size, std::string_view name, bool gpuGroups,
                   MeshUpload upload = MeshUpload::Gpu);
  void CountObj(const char* text, size_t size);
  bool ReadObj(const char* text, size_t size, std::string_view name);
  // Stores triangle t: its material and, per corner, the shared vertex made of the position and
  // (when not null) texture-coordinate and normal indices, all counted from 0.
  void AddFace(int t, int material, const int positions[3], const int* uvs = nullptr, const int* normals = nullptr);
  int FindOrAddVertex(int positionIndex, const TMeshVertex& vertex);
  void BuildMaterialRuns();
  void ComputeNormals();
  // Smooth normals, as ComputeNormals makes them, for the vertices listed in withoutNormals alone.
  void ComputeMissingNormals();
  void BuildGpuGroups(MeshUpload upload = MeshUpload::Gpu);
  bool AddMaterialSlot();

  // ---- drawing (render thread) ----
  // The groups (when gpuGroups is set), else the OBJ objects from client arrays: positions on the
  // vertex array, uvs on the texture-coordinate array, and the normal and colour on generic
  // attributes 2 and 3, where the lit material programs read them (the normal from the vertices, or
  // the current normal when the file has none; the colour is the current colour). Generic attribute
  // 2's array is disabled again, and both attributes' current values are put back, after the draw.
  void Draw(int group = -1);
  void DrawGroups(int group = -1);
  void DrawBounds(bool valueColour, int group, float angle, bool useValue, bool lit);
  // The baked-occlusion preview: DrawBounds with the light turning by `angle` while rightButton is
  // held and each corner's grey multiplied by its normal's z (the baked value) while leftButton is.
  void DrawOcclusion(bool flag, int group, float angle, bool leftButton, bool rightButton) {
    DrawBounds(flag, group, angle, leftButton, rightButton);
  }

  // ---- geometry of the OBJ model ----
  void ComputeBounds(TVector& center, float& extentX, float& extentY, float& extentZ, float& maxExtent) const;
  TVector GroupCenter(int object) const;
  void FitToSize(float size, bool centreIt);
  void FlipWinding();
  void TranslateScale(float s, const TVector& t);

  const TMeshVertex* GetVertices() const { return vertices.data(); }
  int GetVertexCount() const { return static_cast<int>(vertices.size()); }
  int GetVertexStride() const { return 32; }
  const int* GetIndices() const { return indices.data(); }
  int GetIndexCount() const { return 3 * triangleCount; }
  int GetTriangleCount() const { return triangleCount; }
  TMeshRun* GetRun(int i) { return &runs[static_cast<size_t>(i)]; }
  bool HasPositions() const { return hasPositions != 0; }
  bool HasUVs() const { return hasUVs != 0; }
  bool HasNormals() const { return hasNormals != 0; }
  void SetTextured() { hasTextures = 1; }
  static const void* BufferOffset(const void* p) { return p; }
  // Vertices of the groups in use: 0 after a load the loader refused or named as holding none.
  int64_t VertexTotal() const;

 private:
  void NumberGroups();
  void ApplyScale(float s);
  bool FailLoad(std::string_view name, const std::string& reason);
  // The line of a mesh file that holds no vertices.
  static void ReportEmpty(std::string_view name);
};

// The quantization of the cache and of the point-cloud cache: the low 16 (or 8) bits of the
// conversion toward zero of a double; a value that is not finite or out of the 64-bit range stores
// 0 instead of converting with undefined behaviour.
uint16_t QuantizeLow16(double value);
uint8_t QuantizeLow8(double value);
// (p - min) x 65535 / (max - min) for a coordinate over a box axis; a flat or inverted axis stores 0.
uint16_t QuantizeOverRange(float p, float min, float max);
// The position of a stored word over a box axis, q / 65535 x (max - min) + min.
float RestoreOverRange(uint16_t q, float min, float max);
// Whether a box (min x, y, z, then max x, y, z) can carry quantized positions: its six corner values
// and its three extents max - min are all finite, so every position restored over it is finite.
bool QuantizableBox(const float box[6]);
// The box as "(x, y, z) to (x, y, z)" for the loaders' messages.
std::string BoxText(const float box[6]);
