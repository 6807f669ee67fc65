/*
 * Tests for TVector, the row-major TMatrix and TRay, with expected values worked out by hand. Many
 * vector and matrix methods write to an output argument, so several tests pass an operand as the
 * output as well and require the same result as with a separate one. The matrix tests often begin
 * with distinct numbers in each element, which shows both misplaced values and elements that
 * should have been left alone. The ray tests cover ordinary hits along with parallel, degenerate
 * and zero-length input, and build on the normalising rule tested first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/TMatrix.h"
#include "math/TRay.h"
#include "math/TVector.h"

namespace {

// SetRotation takes its angles in radians, so this is a quarter turn.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

void ExpectNear(const TVector& actual, const TVector& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectExact(const TVector& actual, const TVector& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// A matrix whose elements are all distinct, so a misplaced element shows.
TMatrix Numbered() {
    // Element i holds i + 1, so a test can check that an element was not touched by comparing it
    // with its index plus one.
    return TMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

}  // namespace

TEST(TVectorTest, NormalizeRule) {
    struct Case {
        TVector in;
        TVector expected;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-9f, 0, 0}, {0, 0, 0}},           // shorter than 1e-8
        {{0, 0, -2e-8f}, {0, 0, -1}},         // just above the threshold still normalises
        {{0, 5, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        TVector v = c.in;
        // The cases are const, so Normalize runs on a copy; the static Unit must follow the same
        // rule, zero result for very short vectors included.
        ExpectNear(v.Normalize(), c.expected);
        ExpectNear(TVector::Unit(c.in), c.expected);
    }
}

TEST(TVectorTest, ComponentOutOfRangeGivesX) {
    TVector v(1, 2, 3);
    // Addresses are compared, so an index outside 0 to 2 must return a reference to x itself and
    // not a copy of its value. Writing through such a reference changes x.
    for (int index : {0, 3, 7, -1}) EXPECT_EQ(&v.Component(index), &v.x) << index;
    EXPECT_EQ(&v.Component(1), &v.y);
    EXPECT_EQ(&v.Component(2), &v.z);
    v.Component(2) = 9;
    EXPECT_EQ(v.z, 9);
}

TEST(TVectorTest, ArithmeticWithAliasedOutputs) {
    const TVector a(1, 2, 3), b(4, -5, 6);
    TVector out;
    ExpectExact(a.Add(b, out), {5, -3, 9});
    ExpectExact(a.Subtract(b, out), {-3, 7, -3});
    TVector self = a;
    // Both operands and the output are the same object. Each component depends only on its own
    // inputs, so the result is a plain doubling.
    self.Add(self, self);
    ExpectExact(self, {2, 4, 6});
    TVector other = b;
    // The output is the right operand: (1 - 4, 2 + 5, 3 - 6) = (-3, 7, -3).
    a.Subtract(other, other);
    ExpectExact(other, {-3, 7, -3});
    float s = 2;
    ExpectExact(a.Scale(s, out), {2, 4, 6});
    ExpectExact(-a, {-1, -2, -3});
    ExpectExact(a * 0.5f, {0.5f, 1, 1.5f});
    TVector acc = a;
    acc += b;
    acc *= 2;
    // The sum (5, -3, 9) is formed first and then doubled.
    ExpectExact(acc, {10, -6, 18});
    EXPECT_EQ(TVector::Dot(a, b), 4 - 10 + 18);
    EXPECT_FLOAT_EQ(TVector::Distance({1, 1, 1}, {4, 5, 1}), 5);
}

TEST(TVectorTest, CrossIsRightHandedAndSafeWhenAliased) {
    ExpectExact(TVector(1, 0, 0).Cross(TVector(0, 1, 0)), {0, 0, 1});
    ExpectExact(TVector(0, 1, 0).Cross(TVector(1, 0, 0)), {0, 0, -1});
    TVector a(1, 2, 3);
    const TVector b(4, 5, 6);
    // Each component of a cross product needs the other two of both inputs, so writing x before y
    // and z are computed would spoil them. The right result is (-3, 6, -3).
    a.Cross(b, a);  // out is this
    ExpectExact(a, {2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4});
}

TEST(TMatrixTest, SetRotationTurnsAxesAndKeepsOtherElements) {
    struct Case {
        float a, b, c;
        TVector in, expected;
    };
    const Case cases[] = {
        {kHalfPi, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, kHalfPi, {1, 0, 0}, {0, 1, 0}},
        {0, kHalfPi, 0, {0, 0, 1}, {1, 0, 0}},
        // Rz acts first, then Ry, then Rx: x -> y (Rz), y stays (Ry), y -> z (Rx).
        {kHalfPi, kHalfPi, kHalfPi, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        TMatrix m = Numbered();
        m.SetRotation(c.a, c.b, c.c);
        ExpectNear(m.RotateVector(c.in), c.expected);
        // These are the translation column and the bottom row. They still hold their starting
        // numbers, so SetRotation replaces only the 3x3 part, and anyone reusing a matrix keeps
        // its old translation.
        for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(m.m[i], static_cast<float>(i + 1)) << i;
    }
    TMatrix zero = Numbered();
    zero.SetRotation(0, 0, 0);
    for (int i : {0, 5, 10}) EXPECT_EQ(zero.m[i], 1.0f);
    for (int i : {1, 2, 4, 6, 8, 9}) EXPECT_EQ(zero.m[i], 0.0f);
}

TEST(TMatrixTest, RotateVectorAndTransformPointAllowAliasing) {
    TMatrix m = Numbered();
    TVector p(1, 1, 1);
    m.TransformPoint(p, p);  // reads 3, 7, 11; ignores the bottom row
    ExpectExact(p, {1 + 2 + 3 + 4, 5 + 6 + 7 + 8, 9 + 10 + 11 + 12});
    // RotateVector leaves out the fourth column, so the row sums fall from 10, 26 and 42 to 6, 18
    // and 30.
    TVector v(1, 1, 1);
    m.RotateVector(v, v);
    ExpectExact(v, {6, 18, 30});
}

TEST(TMatrixTest, MultiplyIsRowMajorProduct) {
    const TMatrix a = Numbered();
    TMatrix translate;
    translate.m[3] = 10;  // x translation in row-major storage
    TMatrix out;
    a.Multiply(translate, out);
    // a * T adds 10 * column 0 of a to column 3.
    EXPECT_EQ(out.m[3], 4 + 10 * 1);
    EXPECT_EQ(out.m[7], 8 + 10 * 5);
    EXPECT_EQ(out.m[15], 16 + 10 * 13);
    EXPECT_EQ(out.m[0], 1);
    TMatrix self = a;
    // Every result element needs a full row and column of the input, so the product has to be
    // finished before it is stored in the matrix being read.
    self.Multiply(self, self);  // aliasing gives the true square
    TMatrix square;
    a.Multiply(a, square);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(self.m[i], square.m[i]) << i;
    // Row 0 times column 0: 1 + 10 + 27 + 52 = 90.
    EXPECT_EQ(square.m[0], 1 * 1 + 2 * 5 + 3 * 9 + 4 * 13);
}

TEST(TMatrixTest, WholeMatrixOperations) {
    const TMatrix a = Numbered();
    TMatrix out;
    a.Add(a, out);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], 2.0f * (i + 1));
    float s = 3;
    a.Scale(s, out);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], 3.0f * (i + 1));
    TMatrix sub = Numbered();
    TMatrix twice;
    a.Add(a, twice);
    twice.Subtract3(a, sub);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(sub.m[i], static_cast<float>(i + 1));
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(sub.m[i], static_cast<float>(i + 1));

    TMatrix t = Numbered();
    // The returned array is read again after t is transposed in place, so it must be separate
    // storage that the second call does not change.
    const float* copy = t.TransposedCopy();
    EXPECT_EQ(t.m[1], 2);  // unchanged
    t.Transpose();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy[i], t.m[i]) << i;
    EXPECT_EQ(t.m[4], 2);
    EXPECT_EQ(t.m[1], 5);
    // Element takes row, then column: (0, 1) is m[1], which holds 5 after the transposition.
    EXPECT_EQ(t.Element(0, 1), 5);
}

TEST(TMatrixTest, Inverse3SingularGivesIdentityRotationGivesTranspose) {
    TMatrix singular = Numbered();  // rows of 1..12 are linearly dependent
    TMatrix tiny(1e-3f, 0, 0, 5, 0, 1e-3f, 0, 5, 0, 0, 1e-3f, 5, 1, 1, 1, 1);  // det 1e-9
    // A determinant too close to zero gives the whole identity, so the translation of 5 in the
    // second matrix is dropped too. A caller cannot tell this result from the inverse of an
    // identity.
    for (const TMatrix& m : {singular, tiny}) {
        const TMatrix inv = m.Inverse3();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(inv.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    }
    TMatrix rotation;
    rotation.SetRotation(0.3f, -1.1f, 2.0f);
    const TMatrix inv = rotation.Inverse3();
    for (int r = 0; r < 3; ++r) {
        // The inverse of a rotation is its transpose, so rows and columns are exchanged in the
        // comparison.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inv.Element(r, c), rotation.Element(c, r), 1e-6f);
    }
    const TMatrix scale(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1);
    const TMatrix scaleInv = scale.Inverse3();
    EXPECT_FLOAT_EQ(scaleInv.m[0], 0.5f);
    EXPECT_FLOAT_EQ(scaleInv.m[5], 0.25f);
    EXPECT_FLOAT_EQ(scaleInv.m[10], 0.125f);
    // The determinant of a diagonal matrix is the product 2 * 4 * 8.
    EXPECT_EQ(scale.Determinant3(), 64);
}

TEST(TRayTest, ConstructionNormalisesDirection) {
    // The second argument is a point the ray passes through, not a direction: (1, 1, 5) - (1, 1,
    // 1) = (0, 0, 4), which normalises to (0, 0, 1).
    const TRay ray({1, 1, 1}, {1, 1, 5});
    ExpectExact(ray.origin, {1, 1, 1});
    ExpectExact(ray.direction, {0, 0, 1});
    // Two equal points leave a zero direction, because normalising a zero vector returns zero; the
    // ray tests below use this to build zero rays.
    const TRay same({2, 3, 4}, {2, 3, 4});
    ExpectExact(same.direction, {0, 0, 0});
}

TEST(TRayTest, IntersectTriangleCases) {
    // The triangle lies in the plane z = 0, and the direction has length 1, so the result of a hit
    // is the distance from the origin.
    const TVector A(-1, -1, 0), B(1, -1, 0), C(0, 1, 0);
    struct Case {
        const char* name;
        TRay ray;
        TVector a, b, c;
        float expected;
    };
    // A miss returns -1, but a plane behind the origin also gives a negative value, -3 here.
    // Either winding counts as a hit, while a ray exactly through a vertex counts as a miss.
    const Case cases[] = {
        {"hit in front", TRay({0, 0, 5}, {0, 0, 4}), A, B, C, 5.0f},
        {"reversed winding", TRay({0, 0, 5}, {0, 0, 4}), C, B, A, 5.0f},
        {"behind origin gives negative t", TRay({0, 0, -3}, {0, 0, -4}), A, B, C, -3.0f},
        {"outside the triangle", TRay({5, 5, 5}, {5, 5, 4}), A, B, C, -1.0f},
        {"parallel to the plane", TRay({0, 0, 1}, {1, 0, 1}), A, B, C, -1.0f},
        {"degenerate triangle", TRay({0, 0, 5}, {0, 0, 4}), A, A, B, -1.0f},
        {"hit on a vertex", TRay({0, 1, 5}, {0, 1, 4}), A, B, C, -1.0f},
        {"zero direction", TRay({0, 0, 5}, {0, 0, 5}), A, B, C, -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.ray.IntersectTriangle(c.a, c.b, c.c), c.expected, 1e-5f) << c.name;
    }
}

TEST(TRayTest, ClosestPointsCrossingParallelAndZeroRays) {
    TVector p1, p2;
    const TRay alongX({-5, 0, 0}, {5, 0, 0});
    const TRay alongY({3, -5, 0}, {3, 5, 0});
    EXPECT_TRUE(alongX.ClosestPoints(alongY, p1, p2));
    ExpectNear(p1, {3, 0, 0});
    ExpectNear(p2, {3, 0, 0});

    // This line runs along x = 0, z = 2, so the nearest points are (0, 0, 0) and (0, 0, 2), and
    // their midpoint is (0, 0, 1).
    const TRay skewed({0, 0, 2}, {0, 1, 2});  // along y at z = 2, behind its origin too
    alongX.ClosestPoints(skewed, p1, p2);
    ExpectNear(p1, {0, 0, 0});
    ExpectNear(p2, {0, 0, 2});
    ExpectNear(TRay::ClosestMidpoint(alongX, skewed), {0, 0, 1});

    // Parallel lines have no single closest pair, so the first ray's origin is used together with
    // its foot on the other line. The foot at x = -5 lies 7 behind the second origin, so distances
    // along the rays are not limited to positive values.
    const TRay parallel({2, 3, 0}, {7, 3, 0});
    EXPECT_TRUE(alongX.ClosestPoints(parallel, p1, p2));
    ExpectNear(p1, {-5, 0, 0});
    ExpectNear(p2, {-5, 3, 0});

    const TRay zeroA({1, 2, 3}, {1, 2, 3}), zeroB({4, 5, 6}, {4, 5, 6});
    // Rays without direction are reduced to their origins, and the call still returns true.
    EXPECT_TRUE(zeroA.ClosestPoints(zeroB, p1, p2));
    ExpectExact(p1, {1, 2, 3});
    ExpectExact(p2, {4, 5, 6});
}

// Rays built from two points each, with the closest points worked out by hand: the segment between
// them is perpendicular to both lines. The lines (1, 1, 0) through the origin and (1, 0, 0) at
// y = 2, z = 3 meet their common perpendicular at (2, 2, 0) and (2, 2, 3); the origins sit ahead
// of, behind and on those points, so both parameters take several signs and sizes.
TEST(TRayTest, ClosestPointsLieOnEachRaysOwnLine) {
    struct Case {
        const char* name;
        TVector from1, to1, from2, to2;
        TVector out1, out2;
    };
    // In BothAhead the second ray starts at x = -3 and travels +5 to reach x = 2; in BothBehind it
    // starts at 6 and needs -4. Swapping the roles must swap the outputs.
    const Case cases[] = {
            {"BothAhead", {-1, -1, 0}, {0, 0, 0}, {-3, 2, 3}, {-2, 2, 3}, {2, 2, 0}, {2, 2, 3}},
            {"BothBehind", {5, 5, 0}, {6, 6, 0}, {6, 2, 3}, {7, 2, 3}, {2, 2, 0}, {2, 2, 3}},
            {"OneOnItsPoint", {2, 2, 0}, {3, 3, 0}, {-3, 2, 3}, {-2, 2, 3}, {2, 2, 0}, {2, 2, 3}},
            {"RolesSwapped", {-3, 2, 3}, {-2, 2, 3}, {-1, -1, 0}, {0, 0, 0}, {2, 2, 3}, {2, 2, 0}},
            {"DirectionsReversed", {0, 0, 0}, {-1, -1, 0}, {-3, 2, 3}, {-9, 2, 3}, {2, 2, 0}, {2, 2, 3}},
            // Parallel lines: the first origin and its foot on the other line, whichever way it points.
            {"Parallel", {1, 0, 0}, {2, 0, 0}, {-3, 1, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}},
            {"Antiparallel", {0, 0, 0}, {1, 0, 0}, {4, 2, 0}, {3, 2, 0}, {0, 0, 0}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRay first(c.from1, c.to1), second(c.from2, c.to2);
        // The start value of 99 appears in no expected result, so an output that was not written
        // is noticed.
        TVector p1(99, 99, 99), p2(99, 99, 99);
        EXPECT_TRUE(first.ClosestPoints(second, p1, p2));
        ExpectNear(p1, c.out1, 1e-5f);
        ExpectNear(p2, c.out2, 1e-5f);
        ExpectNear(TRay::ClosestMidpoint(first, second), (c.out1 + c.out2) * 0.5f, 1e-5f);
    }
}

TEST(TRayTest, DistanceToPointUsesTheFullLine) {
    const TRay ray({0, 0, 0}, {1, 0, 0});
    // The part along the ray, 5, drops out, and sqrt(3*3 + 4*4) = 5 remains.
    EXPECT_FLOAT_EQ(ray.DistanceToPoint({5, 3, 4}), 5);
    EXPECT_FLOAT_EQ(ray.DistanceToPoint({-5, 0, 2}), 2);  // behind the origin
    const TRay zero({1, 1, 1}, {1, 1, 1});
    // Without a direction the distance is measured to the origin: the difference (0, 3, 4) has
    // length 5.
    EXPECT_FLOAT_EQ(zero.DistanceToPoint({1, 4, 5}), 5);
}
