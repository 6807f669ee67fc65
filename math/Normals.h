// Surface normals of the column-major math family: the flat normal of a triangle sent to the
// fixed-function pipeline, and a vertex normal averaged over the faces that use the vertex.
#pragma once

#include "math/Vector3.h"

// One face as VertexNormal reads it: three vertex references and the face normal.
struct NormalFace {
    const Vector3* vertices[3] = {nullptr, nullptr, nullptr};
    Vector3 normal;
};

// glNormal3f of ((p1 - p2) x (p1 - p3)) over its length (no guard: collinear points give not-a-number
// components). Render thread only.
void SetFaceNormal(const Vector3& p1, const Vector3& p2, const Vector3& p3);

// The sum of the normals of the faces that reference the vertex (by identity; a face that names it
// twice adds its normal twice), over its length with no guard. CPU only: any thread.
Vector3 VertexNormal(const Vector3& vertex, int faceCount, const NormalFace* const* faces);
