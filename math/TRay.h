// TRay: a ray given by an origin and a unit direction (both TVector), for ray-triangle, closest-point
// and point-distance queries. A ray built from two equal points has direction (0, 0, 0).
// Plain value, no shared state: any thread may use it. Nothing allocates.
#pragma once

#include "math/TVector.h"

class TRay {
public:
    TVector origin;
    TVector direction;

    TRay() = default;
    // origin := p1; direction := TVector::Unit(p2 - p1).
    TRay(const TVector& p1, const TVector& p2);

    // The hit parameter t of the triangle's plane when the hit point lies inside the triangle by the
    // angle-sum rule, or -1 for a miss. t is not tested for sign: a triangle behind the origin gives
    // its negative parameter, and a hit at exactly t = -1 cannot be told from a miss. The winding of
    // A, B, C does not matter; a hit on a vertex counts as a miss.
    float IntersectTriangle(const TVector& A, const TVector& B, const TVector& C) const;

    // out1 on this ray's line and out2 on the other's, closest to each other; the parameters are not
    // clamped. Parallel lines give this origin and its foot on the other line. Always true.
    bool ClosestPoints(const TRay& other, TVector& out1, TVector& out2) const;

    // The midpoint of the two points of ClosestPoints(a, b).
    static TVector ClosestMidpoint(const TRay& a, const TRay& b);

    // Distance from p to the ray's full line.
    float DistanceToPoint(const TVector& p) const;
};
