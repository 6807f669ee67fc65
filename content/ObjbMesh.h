// A mesh in the layout of the ".objb" files the particle sources are sampled from, and its writer.
//
// File layout (little-endian, no padding): int32 group count G, int32 colour flag (1), int32 normal
// flag (1); then per group int32 V, int32 I, float32[3V] positions, float32[3V] normals,
// float32[3V] colours, int32[I] indices local to the group, three per triangle. Colours are stored
// from -1 to 1: the loader maps c to c * 0.5 + 0.5.
// CPU only; any thread may use its own mesh.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct ObjbGroup {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex
    std::vector<float> colours;    // r, g, b per vertex, -1 to 1
    std::vector<int32_t> indices;  // three per triangle

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
};

// How a scene's particle source reads and samples a mesh file: its multipliers (multA x multB), its
// density, and the load scale and raw flag it hands the mesh loader.
struct SampledAs {
    int multiplier = 1;
    float density = -1.0f;   // > 0: ceil(multiplier x density) draws on every triangle, whatever its size
    float loadScale = 1.0f;  // the loader multiplies every position by it
    bool raw = false;        // read from the file itself, not through the loader's quantized cache
};

struct ObjbMesh {
    std::vector<ObjbGroup> groups;

    // The number of point draws the particle sampler makes over this mesh at a sample multiplier:
    // per triangle ceil(float(multiplier) x (L x 25)) with L the length of (P0 - P1) x (P2 - P1),
    // all in single precision as the sampler computes it.
    int64_t SampleDraws(int multiplier) const;
    // The same draws triangle by triangle, every group's in turn.
    std::vector<int64_t> TriangleSampleDraws(int multiplier) const;

    void Scale(float factor);
    // Every position p becomes about + (p - about) x factor.
    void ScaleAbout(float factor, const std::array<float, 3>& about);

    // The mesh as the loader's quantized cache restores it: every position stored as 16 bits over the
    // box of all positions and read back.
    ObjbMesh Quantized() const;

    // The mesh as a particle source reading it so holds it (through the cache unless raw, then at the
    // load scale), and the sampler's draws over that, triangle by triangle in sampling order.
    ObjbMesh AsRead(const SampledAs& reading) const;
    std::vector<int64_t> TriangleDraws(const SampledAs& reading) const;
    int64_t Draws(const SampledAs& reading) const;

    // Makes the sampler's draws over the mesh as read exactly `texels`, so that a grid of that many
    // texels holds every draw once: none is overwritten by the ring (which would take the first
    // group's first triangles, one part of the mesh) and no texel is left empty. The mesh is scaled
    // uniformly about `about` (where it stands) to the largest size, up to `largestScale` times its
    // own, whose draws do not pass the grid; then triangles spread over the whole mesh are split in
    // two at the middle of their longest edge, each split adding one draw (the cache's quantizing of
    // the new vertex taken into account), until the draws reach it. Groups, their order and every
    // surface stay as they were. Under a fixed density every triangle takes the same draws, so the mesh keeps
    // its size and the splits add that many each: the draws then end less than one triangle's draws
    // past the grid (the ring overwrites part of the first triangle only), and the triangles split
    // are picked by their place in the list alone, so meshes with the same triangles (the frames of a
    // walk cycle) are split alike. False, with the mesh left as it was, when its triangles alone take
    // more draws than the grid has texels (every triangle with an area takes one at least), or when
    // no split is left that adds one draw.
    bool FillGrid(const SampledAs& reading, int64_t texels, float largestScale = 1e30f,
                  const std::array<float, 3>& about = {0.0f, 0.0f, 0.0f});

    // Makes the mesh what a particle grid of `texels` sampled at `multiplier` shows as the camera
    // frames it: centred on its box, scaled uniformly so that the box's largest half side is
    // `halfSide`, and enough surface for the sampler to reach every texel. The groups become one, its
    // triangles in a fixed shuffled order, and that triangle list is repeated until the sampler's draws
    // over the quantized mesh reach `texels` x `fill`. The sampler keeps its last `texels` draws (its
    // ring starts again at texel 0), and a shuffled order makes any run of draws cover the surface
    // evenly, so the grid shows the whole surface however far past one pass the draws go. Returns
    // the number of repeats.
    int FrameAndFill(float halfSide, int multiplier, int64_t texels, double fill);

    // Box over all positions: min x, y, z then max x, y, z.
    void Bounds(float out[6]) const;
};

// The largest number of groups the mesh loader holds.
constexpr int kMaxObjbGroups = 200;

// The mesh as OBJ text, read back by the OBJ loader into the same groups: one object ("o group<g>")
// per group, its vertices in order as positions ("v"), texture coordinates ("vt") and normals ("vn"),
// the texture coordinate holding the normal's x and y, and each triangle as a face whose corners name
// the position, texture coordinate and normal of one vertex ("f 1/1/1 2/2/2 3/3/3"). No two corners of
// different vertices are alike, so the loader makes one vertex of each: an object keeps its vertex
// count and its triangles, in their order and with their corners. The loader puts a vertex's normal
// in its group's colours and (u, v, 1) in its normals: the normal's x and y stay where the particle
// sampler reads them. Numbers are written to read back as the same floats. Colours have no place in
// OBJ text and are left out.
std::string ObjText(const ObjbMesh& mesh);
// Writes ObjText(mesh) to `path`; false after one error line naming the file.
bool WriteObjText(const std::string& path, const ObjbMesh& mesh);

// Writes the mesh with colours and normals. False, after one error line naming the file, when the mesh
// is not valid for the format (no group, more than 200 groups, array sizes that disagree, an index out
// of its group) or the file cannot be written. A valid mesh first removes the loader's quantized copy
// of the file it replaces ("<path>comp").
bool WriteObjb(const std::string& path, const ObjbMesh& mesh);

}  // namespace content
