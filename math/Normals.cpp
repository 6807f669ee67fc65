/*
 * Computes triangle and vertex normals with Vector3 arithmetic; the triangle normal becomes
 * OpenGL's current normal, the vertex normal is returned.
 */
#include "math/Normals.h"

#include <GL/glew.h>

void SetFaceNormal(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    const Vector3 n = (p1 - p2).Cross(p1 - p3);
    const Vector3 unit = n / n.Length();
    glNormal3f(unit.x, unit.y, unit.z);
}

Vector3 VertexNormal(const Vector3& vertex, int faceCount, const NormalFace* const* faces) {
    Vector3 n(0, 0, 0);
    for (int i = 0; i < faceCount; ++i) {
        for (const Vector3* v : faces[i]->vertices) {
            // Addresses are compared, so an equal position stored elsewhere does not count.
            if (v == &vertex) n = n + faces[i]->normal;
        }
    }
    return n / n.Length();
}
