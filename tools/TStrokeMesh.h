// TStrokeMesh: stroke polygons with a light direction, an optional point warp and two size factors,
// and the three operations on it: DrawStrokeMesh draws the polygons as flat faces with additive
// outlines; StippleStrokeMesh and OutlineStrokeMesh turn them into one TSpline curve each whose points
// hold an eye-space x and y and a point size in z.
//
// Eye space: a model-view matrix M of 16 floats in OpenGL's column order maps (x, y, z) to
// x' = M[0] x + M[4] y + M[8] z + M[12], y' = M[1] x + M[5] y + M[9] z + M[13],
// z' = M[2] x + M[6] y + M[10] z + M[14] (no division). The curve builders take M as an argument; their
// GL forms read the current GL_MODELVIEW_MATRIX once and pass it on.
// Point k of a polygon of n points is points[k mod n]. DrawStrokeMesh and StippleStrokeMesh leave out
// polygons of fewer than two points, OutlineStrokeMesh polygons without points.
// Both curve builders reseed the calling thread's generator (oxu::SeedRandom(42323)) and leave it
// advanced by the stipple draws; both append one curve (3 channels, count kept) and then mark every
// curve of the target list open.
//
// The curve builders that take M are CPU-only (any thread, on a mesh and list it owns); DrawStrokeMesh
// and the GL forms need the render thread's current context.
#pragma once
#include <vector>

#include "math/TSpline.h"
#include "math/TVector.h"
#include "tools/TStrokePolygon.h"

// Writes the warped position of in into out and returns out.
using StrokeWarp = TVector* (*)(TVector* out, const TVector* in, float time, int index);

class TStrokeMesh {
 public:
  TStrokePolygonList polygons;
  // A length of at most 0.01 selects the built-in direction (0.707, 0, 0.707).
  TVector lightDirection;
  // Applied to points before the stipple builder uses them, when set.
  StrokeWarp warp = nullptr;
  // Only their product is used.
  float sizeA = 1.0f;
  float sizeB = 1.0f;
};

// Multiplies the current matrix by a uniform scale of scale x 1.5 (not restored) and draws every
// polygon as a fan in fillColour, then its outline and corners additively in lineColour. Leaves line
// width 1, point size 1, texturing, blending and face culling off, the depth test on, depth writes on.
void DrawStrokeMesh(const TStrokeMesh& mesh, const TVector& fillColour, const TVector& lineColour, float scale);

// Converts polygons k = trunc(N startFraction) up to, not including, N endFraction (N the polygon
// count; both fractions taken within 0..1, a fraction that is not a number as 0). With stipple, lit
// random dots between each corner and the centre; for every polygon facing the viewer (eye-space normal
// z > 0), samples along every edgeStride + 1-th edge (a negative stride counts as 0), 2 to 80 per edge.
void StippleStrokeMesh(const TStrokeMesh& mesh, const float modelView[16], float time, std::vector<TSpline>& curves,
                       bool stipple, float density, int edgeStride, float startFraction, float endFraction);
void StippleStrokeMesh(const TStrokeMesh& mesh, float time, std::vector<TSpline>& curves, bool stipple, float density,
                       int edgeStride, float startFraction, float endFraction);

// Every corner of every polygon twice, starting at corner 2 and ending with corners 0 and 1, at
// (x', y') of the corner with its own z ignored, size z x sizeA x sizeB.
void OutlineStrokeMesh(const TStrokeMesh& mesh, const float modelView[16], std::vector<TSpline>& curves);
void OutlineStrokeMesh(const TStrokeMesh& mesh, std::vector<TSpline>& curves);
