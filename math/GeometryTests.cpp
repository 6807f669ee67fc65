/*
 * Answers picking and containment queries by reducing them to one ray-triangle test. Quads are
 * split into two triangles, and solids and boxes into six quads. Distance queries keep the
 * smallest ray parameter over the faces, while containment counts the faces crossed by a ray
 * towards +z and takes an odd count as inside. The miss value -1 of the triangle test is turned
 * into a large distance on the way up, so that a plain minimum works. The circle drawing at the
 * end shares only the box type.
 */
#include "math/GeometryTests.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "platform/Random.h"

namespace {

constexpr double kEpsilon = 1e-8;
constexpr float kMissDistance = 1000000.0f;
constexpr float kMissedTriangle = 100000.0f;

}  // namespace

// Intersects the ray with the triangle's plane, then solves P = a + s*u + t*v for the hit point.
// With a (0,0,0), b (1,0,0), c (0,1,0) and a ray from (0.25, 0.25, -2) along +z: den is 1, r is 2,
// s and t are both 0.25, and 2 is returned. Winding does not matter, because flipping n changes
// the sign of both terms of r.
float RayTriangle(const void*, const TRay& ray, const TVector& a, const TVector& b, const TVector& c) {
    const TVector u = b - a;
    const TVector v = c - a;
    TVector n;
    u.Cross(v, n);
    // The length of n is twice the triangle's area, so this drops degenerate triangles, and very
    // small ones too: perpendicular sides of 0.00001 give 1e-10.
    if (static_cast<double>(n.Length()) < kEpsilon) return -1.0f;
    const float den = TVector::Dot(ray.direction, n);
    // A ray parallel to the plane misses, even when it lies in it.
    if (std::fabs(static_cast<double>(den)) < kEpsilon) return -1.0f;
    const float r = -TVector::Dot(ray.origin - a, n) / den;
    if (r < 0.0f) return -1.0f;
    const TVector P = ray.origin + ray.direction * r;
    const float uu = TVector::Dot(u, u), uv = TVector::Dot(u, v), vv = TVector::Dot(v, v);
    const TVector w = P - a;
    const float wu = TVector::Dot(w, u), wv = TVector::Dot(w, v);
    // D equals minus the squared length of n, so the degenerate test above also keeps this divisor
    // from being zero in exact arithmetic.
    const float D = uv * uv - uu * vv;
    const float s = (uv * wv - vv * wu) / D;
    if (s < 0.0f || s > 1.0f) return -1.0f;
    const float t = (uv * wu - uu * wv) / D;
    if (t < 0.0f || s + t > 1.0f) return -1.0f;
    return r;
}

bool RayHitsQuad(const void* caller, const TRay& ray, const TVector& a, const TVector& b, const TVector& c,
                 const TVector& d) {
    // Comparing with exactly -1 works because a miss returns that literal and a hit is never
    // negative.
    const bool first = RayTriangle(caller, ray, a, b, c) != -1.0f;
    const bool second = RayTriangle(caller, ray, a, c, d) != -1.0f;
    // A hit on the shared diagonal belongs to both triangles but counts as one crossing, which the
    // parity tests rely on.
    return first || second;
}

float RayQuadDistance(const void* caller, const TRay& ray, const TVector& a, const TVector& b, const TVector& c,
                      const TVector& d) {
    float r1 = RayTriangle(caller, ray, a, b, c);
    float r2 = RayTriangle(caller, ray, a, c, d);
    // This test has to precede the replacements below, or a full miss would come out as 100,000
    // instead of 1,000,000.
    if (r1 == -1.0f && r2 == -1.0f) return kMissDistance;
    if (r1 == -1.0f) r1 = kMissedTriangle;
    if (r2 == -1.0f) r2 = kMissedTriangle;
    return std::min(r1, r2);
}

namespace {

// The six faces of an eight-corner solid, as corner indices around each face.
constexpr int kHexFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {1, 5, 6, 2}, {0, 4, 7, 3}, {2, 3, 7, 6}, {0, 1, 5, 4}};

}  // namespace

bool PointInHexahedron(const void* caller, const TVector& p, const TVector& c0, const TVector& c1,
                       const TVector& c2, const TVector& c3, const TVector& c4, const TVector& c5,
                       const TVector& c6, const TVector& c7) {
    const TVector* corners[8] = {&c0, &c1, &c2, &c3, &c4, &c5, &c6, &c7};
    TRay ray;
    ray.origin = p;
    ray.direction = TVector(0, 0, 1);
    int crossed = 0;
    for (const auto& face : kHexFaces) {
        if (RayHitsQuad(caller, ray, *corners[face[0]], *corners[face[1]], *corners[face[2]], *corners[face[3]])) {
            ++crossed;
        }
    }
    // From inside, the ray leaves through one face; from below, it enters and leaves, giving two.
    return crossed % 2 == 1;
}

bool PointNearCentre(const void*, const TVector& p, const TVector& c0, const TVector& c1, const TVector& c2,
                     const TVector& c3, const TVector& c4, const TVector& c5, const TVector& c6,
                     const TVector& c7) {
    // The 0.1 radius is absolute and does not grow with the solid.
    const TVector centre = (c0 + c1 + c2 + c3 + c4 + c5 + c6 + c7) * 0.125f;
    return static_cast<double>((p - centre).Length()) < 0.1;
}

TVector RandomInCube() {
    // Separate statements fix the order of the draws, and with it the point a given random
    // sequence yields. A draw of 0 maps to -1 and 32767 to 1.
    const float z = static_cast<float>(oxu::NextRandom()) / 32767.0f * 2.0f - 1.0f;
    const float y = static_cast<float>(oxu::NextRandom()) / 32767.0f * 2.0f - 1.0f;
    const float x = static_cast<float>(oxu::NextRandom()) / 32767.0f * 2.0f - 1.0f;
    return {x, y, z};
}

void PickBox::SetPickRay(const TVector& origin, const TVector& direction) {
    pickRay.origin = origin;
    pickRay.direction = direction;
}

namespace {

// The box's six faces: y = y0, y = y1, z = z0, z = z1, x = x1, x = x0, each around its four corners.
struct BoxFaces {
    TVector quads[6][4];
};

// Each face lists its corners in order around the edge. RayTriangle splits along the first and
// third corner, so a crossed order would leave part of the face uncovered.
BoxFaces FacesOf(const TVector& lo, const TVector& hi) {
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    return {{
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}},
    }};
}

}  // namespace

// From inside the box, faces behind the origin miss, so the result is the distance to the exit
// face.
float PickBox::RayDistance() const {
    const BoxFaces faces = FacesOf(boxMin, boxMax);
    float nearest = kMissDistance;
    for (const auto& q : faces.quads) {
        nearest = std::min(nearest, RayQuadDistance(nullptr, pickRay, q[0], q[1], q[2], q[3]));
    }
    return nearest;
}

// With z from 0 to 1, a point at z = 0 crosses both z faces (r = 0 and r = 1) and is outside,
// while one at z = 1 crosses just the upper and is inside. The side faces are parallel to the ray
// and do not count.
bool PickBox::Contains(const TVector& p) const {
    const BoxFaces faces = FacesOf(boxMin, boxMax);
    TRay ray;
    ray.origin = p;
    ray.direction = TVector(0, 0, 1);
    int crossed = 0;
    for (const auto& q : faces.quads) {
        if (RayHitsQuad(nullptr, ray, q[0], q[1], q[2], q[3])) ++crossed;
    }
    return crossed % 2 == 1;
}

void DrawBoxCircle(const PickBox& box) {
    const TVector& lo = box.boxMin;
    const TVector& hi = box.boxMax;
    const float extent = std::fabs(hi.x - lo.x);
    const TVector centre = (lo + hi) * 0.5f;
    const float floorY = std::min(lo.y, hi.y);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glLineWidth(1.0f);
    // The circle takes the colour current on entry; the one set below applies to later drawing.
    glBegin(GL_LINE_STRIP);
    // Steps 0 and 100 land on the same point, which closes the strip. Step 25 lies at the centre
    // plus half the extent along x.
    for (int i = 0; i <= 100; ++i) {
        const float angle = static_cast<float>(i) * 6.2831855f / 100.0f;
        const TVector p = TVector(std::sin(angle), 0.0f, std::cos(angle)) * extent * 0.5f + centre;
        glVertex3f(p.x, floorY, p.z);
    }
    glEnd();
    glColor3f(0.05f, 0.05f, 0.05f);
    glDisable(GL_BLEND);
}
