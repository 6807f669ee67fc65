// Geometric queries for picking and containment: a ray against a triangle or a quad (hit, nearest
// hit), point inside an eight-corner solid by crossing parity, point near the centre of eight points,
// a random point in the cube [-1, 1]^3, and PickBox, a box with a picking ray. Ray directions need not
// be of unit length: ray parameters count in multiples of the direction.
//
// Corner numbering of the eight-corner solids: c0 c1 c2 c3 go around one face, c4 to c7 around the
// opposite face with c(i + 4) opposite c(i). A quad (a, b, c, d) is the two triangles (a, b, c) and
// (a, c, d). The leading `caller` argument is an object of the caller's that these functions never read.
//
// Everything but DrawBoxCircle is CPU only (any thread); RandomInCube advances the calling thread's
// random sequence. DrawBoxCircle makes GL calls: render thread only.
#pragma once

#include "math/TRay.h"
#include "math/TVector.h"

// The ray parameter r >= 0 of the hit, or -1 for a miss; edges and corners belong to the triangle.
float RayTriangle(const void* caller, const TRay& ray, const TVector& a, const TVector& b, const TVector& c);

// Either triangle of the quad is hit.
bool RayHitsQuad(const void* caller, const TRay& ray, const TVector& a, const TVector& b, const TVector& c,
                 const TVector& d);

// The nearest hit parameter on the quad, 1,000,000 for a miss.
float RayQuadDistance(const void* caller, const TRay& ray, const TVector& a, const TVector& b, const TVector& c,
                      const TVector& d);

// p lies inside the solid: the ray from p towards +z crosses an odd number of its six faces.
bool PointInHexahedron(const void* caller, const TVector& p, const TVector& c0, const TVector& c1,
                       const TVector& c2, const TVector& c3, const TVector& c4, const TVector& c5,
                       const TVector& c6, const TVector& c7);

// p lies closer than 0.1 to the mean of the eight points.
bool PointNearCentre(const void* caller, const TVector& p, const TVector& c0, const TVector& c1,
                     const TVector& c2, const TVector& c3, const TVector& c4, const TVector& c5,
                     const TVector& c6, const TVector& c7);

// Three draws of oxu::NextRandom: the first gives z, the second y, the third x, each value / 32767 * 2 - 1.
TVector RandomInCube();

// A box (boxMin below boxMax on every axis, not checked) with a picking ray.
struct PickBox {
    TVector boxMin;
    TVector boxMax;
    TRay pickRay;

    // pickRay := (origin, direction), both copied unchanged.
    void SetPickRay(const TVector& origin, const TVector& direction);
    // The nearest face hit of pickRay, 1,000,000 for a miss.
    float RayDistance() const;
    // Crossing parity towards +z: x0 <= x <= x1, y0 <= y <= y1, z0 < z <= z1 (up to rounding).
    bool Contains(const TVector& p) const;
};

// A closed circle on the box's floor (the smaller y) around its centre, diameter the box's x extent:
// one GL_LINE_STRIP of 101 points with additive blending (GL_ONE, GL_ONE) and line width 1. Leaves
// the current colour (0.05, 0.05, 0.05), blending disabled and the line width 1. Render thread only.
void DrawBoxCircle(const PickBox& box);
