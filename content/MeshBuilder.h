// Builds ObjbMesh groups from parametric surfaces, tubes and flat-shaded facets, then fills in the
// vertex normals. CPU only; one builder per thread.
#pragma once
#include <cmath>
#include <functional>

#include "content/ObjbMesh.h"

namespace content {

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalised(V3 a, V3 fallback = {0, 1, 0}) {
    float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : fallback;
}
inline V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

struct SurfacePoint {
    V3 position;
    V3 colour;  // 0 to 1
};

class MeshBuilder {
public:
    // Starts a new group; later vertices and triangles go into it.
    void BeginGroup();

    // Adds a vertex with a colour from 0 to 1; returns its index within the current group.
    int AddVertex(V3 position, V3 colour);
    void AddTriangle(int a, int b, int c);

    // A (uSteps + 1) x (vSteps + 1) grid over u, v in [0, 1], the u = 1 and v = 1 rows shared with
    // u = 0 and v = 0 when the surface wraps that way.
    void AddGrid(int uSteps, int vSteps, bool wrapU, bool wrapV, const std::function<SurfacePoint(float u, float v)>& surface);

    // A closed tube of `sides` around a curve sampled at `steps` points of t in [0, 1]; `radius` and
    // `colour` are functions of t. A closed curve wraps its ends together.
    void AddTube(int steps, int sides, bool closedCurve, const std::function<V3(float t)>& curve,
                 const std::function<float(float t)>& radius, const std::function<V3(float t)>& colour);

    // A triangle with its own three vertices, so that it shades flat.
    void AddFacet(V3 a, V3 b, V3 c, V3 colour);

    // The mesh with area-weighted vertex normals, colours mapped to -1 .. 1.
    ObjbMesh Finish();

private:
    ObjbMesh mesh_;
};

}  // namespace content
