// TextureObject: a particle source. It scatters random points over the triangles of a ".objb" mesh
// and keeps, per point, a position (x, y, z, group number), a colour (r, g, b, interpolated normal z)
// and a direction (interpolated normal x, y) in three float arrays laid out as one texel grid, which
// become three textures a compute-particle program samples. Console texts call it "TGObject".
//
// Texel k of a width x height grid is positions[4k..4k+3], colors[4k..4k+3], uvs[3k..3k+2]; uploaded
// row by row, it lies in column k mod width of row k div width. Texels no sample reaches hold zeros.
// The object's own linear congruential generator (seed := seed x 214013 + 2531011, value
// ((seed >> 16) & 0x7FFF) / 32767) starts at 4134 in Allocate, so two sources sampled from one mesh
// with the same arguments hold identical texels, whatever thread samples them.
//
// Threads: AllocateArrays, LoadAndSample, SampleMesh, SampleLines, AddLineSamples, SampleFaceList,
// SetSeed and NextRandom are CPU-only and make no GL call (a loader thread runs them; its mesh load
// creates no GPU objects). Allocate, Upload, CreateFromMesh and LoadObjText need the render thread.
// One thread at a time touches an object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assets/TMesh.h"
#include "math/TVector.h"

// One polygon of the text path: corners with per-corner colours, values and directions.
struct TextureObjectFace {
  std::vector<TVector> positions;
  std::vector<TVector> colors;
  std::vector<float> values;
  std::vector<TVector> normals;
  int32_t group = 0;
};

class TextureObject {
 public:
  // The texel arrays: blocks from calloc, released with free.
  struct FreeFloats {
    void operator()(float* p) const { std::free(p); }
  };
  using FloatArray = std::unique_ptr<float[], FreeFloats>;

  uint32_t positionTexture = ~0u;
  uint32_t colorTexture = ~0u;
  uint32_t uvTexture = 0;
  std::vector<TextureObjectFace> faces;
  int32_t width = -1;
  int32_t height = -1;
  int32_t sampleCount = 0;         // the ring's next texel after the last sampling run
  FloatArray positions;  // 4 per texel
  FloatArray colors;     // 4 per texel
  int32_t seed = 0;
  FloatArray uvs;        // 3 per texel
  float density = -1.0f;               // samples per triangle when > 0, else 25 x twice the area
  TMesh mesh;
  float loadScale = 1.0f;
  bool forceRaw = false;

  // Render thread: AllocateArrays and the three textures (no data yet).
  void Allocate(int width, int height);
  // CPU-only: stores the size, allocates the three arrays zero-filled and seeds the generator with 4134.
  void AllocateArrays(int width, int height);
  // CPU-only: loads the ".objb" file into mesh (no GPU objects) and samples it. width, height and
  // extra are not read: the grid is the one given to Allocate. False when the mesh could not be
  // loaded (the arrays are then left as they were).
  bool LoadAndSample(const std::string& path, int width, int height, int multA, int multB, TVector extra,
                     TVector boxMin, TVector boxMax, float density);
  // CPU-only: ceil(multA x multB x (density > 0 ? density : 25 x |(P0 - P1) x (P2 - P1)|)) draws per
  // triangle; each draw takes two generator steps (u, then v), and a draw inside the box (bounds
  // included) fills the ring's next texel. Prints every 100000th texel and the closing
  // "TGObject Maxcounter: " line.
  void SampleMesh(int multA, int multB, TVector extra, TVector boxMin, TVector boxMax);
  // Render thread: uploads the three arrays into the textures and releases the arrays.
  void Upload(int = 0, int = 0);
  // Render thread: Allocate, LoadObjb, SampleMesh, Upload in one call.
  bool CreateFromMesh(const std::string& path, int width, int height, int multA, int multB, TVector extra,
                      TVector boxMin, TVector boxMax, float density);

  // The older outline path over a small OBJ-like text file (render thread). A missing file, or one
  // with a vertex coordinate that no float holds ("nan", "inf", "1e39"; numbers by the text-number
  // rule of platform/TextNumber.h), prints one line naming it (and the line), samples nothing and
  // returns false. A text of no face samples nothing and says so in one line.
  bool LoadObjText(const std::string& path, int width, int height, int rings, int pointsPerEdge, TVector color);
  void SampleLines(int rings, int pointsPerEdge, TVector color);
  void AddLineSamples(TVector from, TVector to, int& counter, int count, TVector color);
  void SampleFaceList(int multA, int multB, TVector extra, TVector boxMin, TVector boxMax);

  void SetSeed(int value) { seed = value; }
  float NextRandom() {
    seed = static_cast<int32_t>(static_cast<uint32_t>(seed) * 214013u + 2531011u);
    return static_cast<float>((static_cast<uint32_t>(seed) >> 16) & 0x7FFF) / 32767.0f;
  }
  uint32_t GetColorTexture() const { return colorTexture; }

 private:
  static FloatArray ZeroedFloats(size_t count);
  int TexelCount() const { return width > 0 && height > 0 ? width * height : 0; }
  void WriteSample(int k, const TVector& p, float group, const TVector& colour, float fourth, const TVector& n);
};
