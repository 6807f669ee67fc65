/*
 * Answers ray queries by solving for parameters along the unit direction, so a parameter is also a
 * signed distance from the origin.
 */
#include "math/TRay.h"

#include <cmath>

namespace {

constexpr double kEpsilon = 1e-8;
constexpr float kTwoPi = 6.2831855f;
constexpr double kAngleTolerance = 0.0005;

}  // namespace

TRay::TRay(const TVector& p1, const TVector& p2) : origin(p1), direction(TVector::Unit(p2 - p1)) {}

float TRay::IntersectTriangle(const TVector& A, const TVector& B, const TVector& C) const {
    // A triangle without area gives a zero normal, so den is 0 and the result is a miss.
    const TVector n = TVector::Unit((B - A).Cross(C - A));
    const float den = TVector::Dot(n, direction);
    if (std::fabs(static_cast<double>(den)) < kEpsilon) return -1.0f;
    // Solves n . (origin + t direction) = n . A for t.
    const float t = (TVector::Dot(n, A) - TVector::Dot(n, origin)) / den;
    const TVector P = origin + direction * t;
    const TVector u1 = TVector::Unit(P - A);
    const TVector u2 = TVector::Unit(P - B);
    const TVector u3 = TVector::Unit(P - C);
    // Seen from inside, the corners span a full turn of 2 pi; from elsewhere in the plane they
    // span less.
    const float s = std::acos(TVector::Dot(u3, u2)) + std::acos(TVector::Dot(u2, u1)) +
                    std::acos(TVector::Dot(u3, u1));
    // Tested this way round, a sum that is not a number (a dot product rounded past +-1) is no miss.
    if (std::fabs(static_cast<double>(s - kTwoPi)) > kAngleTolerance) return -1.0f;
    return t;
}

bool TRay::ClosestPoints(const TRay& other, TVector& out1, TVector& out2) const {
    const TVector& O1 = origin;
    const TVector& d1 = direction;
    const TVector& O2 = other.origin;
    const TVector& d2 = other.direction;
    const float c = TVector::Dot(d1, d2);
    const float den = 1.0f - c * c;
    if (std::fabs(static_cast<double>(den)) < kEpsilon) {
        // c is near 1 or -1 here; dividing by it gives s the right sign when the directions are
        // opposed.
        const float s = TVector::Dot(O1 - O2, d1) / c;
        const TVector foot = O2 + d2 * s;
        out1 = O1;
        out2 = foot;
        return true;
    }
    const float a = TVector::Dot(d1, O2 - O1);
    const float b = TVector::Dot(d2, O1 - O2);
    // For the x axis and a line along y through (3, 4, 5), c is 0, a is 3 and b is -4, giving (3,
    // 0, 0) and (3, 0, 5).
    const float t1 = (b * c + a) / den;
    const float t2 = (a * c + b) / den;
    // Both points are finished before either output is written, since an output may be one of the
    // rays' own fields.
    const TVector p1 = O1 + d1 * t1;
    const TVector p2 = O2 + d2 * t2;
    out1 = p1;
    out2 = p2;
    return true;
}

TVector TRay::ClosestMidpoint(const TRay& a, const TRay& b) {
    TVector p1, p2;
    a.ClosestPoints(b, p1, p2);
    return (p1 + p2) * 0.5f;
}

float TRay::DistanceToPoint(const TVector& p) const {
    const float t = TVector::Dot(p - origin, direction);
    const TVector foot = origin + direction * t;
    return (p - foot).Length();
}
