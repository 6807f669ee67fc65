/*
 * Pins the conventions of the vector and matrix types by applying their operations to small inputs
 * worked out by hand. Matrices are stored column by column, so element i of a 4x4 sits in row i %
 * 4 and the translation fills m[12] to m[14]. Results that carry rounding go through ExpectNear or
 * EXPECT_NEAR, exact ones through == or EXPECT_EQ. Several tests fix what singular input yields,
 * because the inverses differ there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <numbers>
#include <sstream>

#include "math/Matrix4.h"

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A failure prints i, the column-major index: 13, for example, is row 1 of column 3, the y
// translation.
void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << i;
}

Matrix4 Translation(float x, float y, float z) { return Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1); }

// A well-conditioned general matrix (projective row 3), stored column by column.
Matrix4 General() { return Matrix4(2, 0.5f, -1, 0.1f, 0.25f, 4, 1, 0.2f, 1, -0.5f, 3, 0.3f, 3, -2, 1, 1.5f); }

// Rotation about z by 90 degrees, built by hand in column order.
Matrix4 QuarterTurnZ() { return Matrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

}  // namespace

TEST(Matrix4Test, ProductIsColumnMajorAndAppliesRightFirst) {
    const Matrix4 move = Translation(10, 0, 0);
    const Matrix4 turn = QuarterTurnZ();
    // Moving first gives (11, 0, 0), which the turn takes to (0, 11, 0); the other order turns to
    // (0, 1, 0) and then moves to (10, 1, 0).
    ExpectNear((turn * move).TransformPoint({1, 0, 0}), {0, 11, 0});
    ExpectNear((move * turn).TransformPoint({1, 0, 0}), {10, 1, 0});
    // The x unit vector picks out column 0, so w is m[3] = 0.1; a row-major reading would give
    // m[12] = 3.
    const Vector4 v = General() * Vector4(1, 0, 0, 0);
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.w, 0.1f);
}

TEST(Matrix4Test, InvertChoosesAffineOrGeneralPath) {
    Matrix4 t = Translation(1, 2, 3);
    t.Invert();
    EXPECT_TRUE(t == Translation(-1, -2, -3));

    Matrix4 affine = QuarterTurnZ() * Translation(1, 2, 3);
    affine.ScaleWorld(2);
    const Matrix4 original = affine;
    affine.Invert();
    ExpectNear(affine * original, Matrix4(), 1e-6f);

    // m15 = 2 takes the general path, which inverts the whole matrix.
    Matrix4 weighted = Translation(1, 2, 3);
    weighted.m[15] = 2;
    Matrix4 general = weighted;
    general.Invert();
    Matrix4 viaGeneral = weighted;
    viaGeneral.InvertGeneral();
    EXPECT_TRUE(general == viaGeneral);
    // The true inverse has translation -t/2 and m[15] = 0.5; the affine answer, -t and 1, would
    // leave m[15] at 2 in this product.
    ExpectNear(general * weighted, Matrix4(), 1e-6f);

    Matrix4 g = General();
    g.Invert();
    ExpectNear(g * General(), Matrix4(), 1e-5f);
}

// Singular input has a defined result instead of infinities: the general and block inverses give
// the identity, while the affine one still negates the translation.
TEST(Matrix4Test, SingularRules) {
    Matrix4 zero;
    zero.SetZero();
    zero.InvertGeneral();
    EXPECT_TRUE(zero == Matrix4());

    // A singular upper 3x3 becomes the identity there, the translation -t.
    Matrix4 flat(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1);
    flat.InvertAffine();
    EXPECT_TRUE(flat == Translation(-4, -5, -6));

    Matrix4 singularBlocks;
    singularBlocks.SetZero();
    singularBlocks.InvertBlocks();
    EXPECT_TRUE(singularBlocks == Matrix4());
}

TEST(Matrix4Test, OtherInverses) {
    const Matrix4 rigid = QuarterTurnZ() * Translation(1, 2, 3);
    Matrix4 r = rigid;
    r.InvertRigid();
    ExpectNear(r * rigid, Matrix4(), 1e-6f);

    Matrix4 blocks = General();
    blocks.InvertBlocks();
    Matrix4 general = General();
    general.InvertGeneral();
    ExpectNear(blocks, general, 1e-5f);

    EXPECT_NEAR(General().Determinant() * general.Determinant(), 1.0f, 1e-5f);
    // By hand: 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = -24 + 40 - 15 = 1, exact in float.
    EXPECT_EQ(Matrix4::Cofactor(1, 2, 3, 0, 1, 4, 5, 6, 0), 1.0f);
}

// The two families turn in opposite senses: 90 degrees about x takes +y to +z in world form and to
// -z in local form.
TEST(Matrix4Test, WorldAndLocalRotations) {
    Matrix4 world;
    world.RotateWorldX(90);
    ExpectNear(world.TransformPoint({0, 1, 0}), {0, 0, 1});
    Matrix4 local;
    local.RotateX(90);
    ExpectNear(local.TransformPoint({0, 1, 0}), {0, 0, -1});
    Matrix4 radians;
    // The argument type picks the unit: an int is in degrees, a float in radians, so writing 90.0f
    // here would turn by 90 radians.
    radians.RotateX(std::numbers::pi_v<float> / 2);
    ExpectNear(radians.TransformPoint({0, 1, 0}), {0, 0, -1});

    struct Case {
        const char* name;
        Matrix4 m;
        Vector3 in, expected;
    };
    // Starts from a fresh identity on each call, so no rotation builds on another; the
    // capture-free lambdas convert to this plain function pointer.
    auto apply = [](void (*f)(Matrix4&)) {
        Matrix4 m;
        f(m);
        return m;
    };
    const Case cases[] = {
        {"world y", apply([](Matrix4& m) { m.RotateWorldY(90); }), {1, 0, 0}, {0, 0, -1}},
        {"world z", apply([](Matrix4& m) { m.RotateWorldZ(90); }), {1, 0, 0}, {0, 1, 0}},
        {"world axis", apply([](Matrix4& m) { m.RotateWorld(90, 0, 0, 1); }), {1, 0, 0}, {0, 1, 0}},
        {"local y", apply([](Matrix4& m) { m.RotateY(90); }), {1, 0, 0}, {0, 0, 1}},
        {"local z", apply([](Matrix4& m) { m.RotateZ(90); }), {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.m.TransformPoint(c.in), c.expected);
    }

    // World rotations turn the translation too; local ones keep it.
    Matrix4 moved = Translation(1, 0, 0);
    moved.RotateWorldZ(90);
    ExpectNear(Vector3(moved.m[12], moved.m[13], moved.m[14]), {0, 1, 0});
    Matrix4 kept = Translation(1, 0, 0);
    kept.RotateZ(90);
    EXPECT_EQ(kept.m[12], 1);
}

TEST(Matrix4Test, TranslateScaleAndAxes) {
    Matrix4 local = QuarterTurnZ();
    local.Translate(1, 0, 0);  // along the rotated x axis (column 0)
    ExpectNear(Vector3(local.m[12], local.m[13], local.m[14]), {0, 1, 0});
    Matrix4 world = QuarterTurnZ();
    world.TranslateWorld(1, 0, 0);
    EXPECT_EQ(world.m[12], 1);

    Matrix4 scaled = QuarterTurnZ();
    // Scale acts on the diagonal: m[10] goes from 1 to 2, m[0] stays 0, and the quarter turn's
    // off-diagonal 1 and -1 keep their size.
    scaled.Scale(2, 2, 2);
    EXPECT_EQ(scaled.m[1], 1);
    EXPECT_EQ(scaled.m[4], -1);
    EXPECT_EQ(scaled.m[0], 0);
    EXPECT_EQ(scaled.m[10], 2);

    Matrix4 sw = Translation(1, 2, 3);
    sw.ScaleWorld(2, 3, 4);
    EXPECT_EQ(sw.m[12], 2);
    EXPECT_EQ(sw.m[13], 6);
    EXPECT_EQ(sw.m[14], 12);

    Matrix4 axes = Translation(7, 8, 9);
    axes.SetAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(axes == QuarterTurnZ() + Vector3(7, 8, 9));

    Matrix4 mr = Translation(5, 6, 7);
    mr.MultiplyRotation(QuarterTurnZ() + Vector3(100, 100, 100));  // b's translation is ignored
    EXPECT_TRUE(mr == QuarterTurnZ() + Vector3(5, 6, 7));
}

TEST(Matrix4Test, TransposesZeroProductAndOrthonormalize) {
    Matrix4 t = General();
    t.Transpose();
    EXPECT_EQ(t.m[1], General().m[4]);
    // The translation is carried over unturned and unnegated, so the result is not the inverse of
    // a moved matrix.
    const Matrix4 tr = (QuarterTurnZ() + Vector3(1, 2, 3)).TransposedRotation();
    EXPECT_EQ(tr.m[1], -1);
    EXPECT_EQ(tr.m[12], 1);

    Matrix4 z = General();
    z.m[5] = std::numeric_limits<float>::infinity();
    // Infinity times 0 is NaN, and each element of the product sums over a whole row, so the one
    // infinity spoils four elements and not just m[5].
    z.MultiplyByZero();
    for (int i = 0; i < 16; ++i) {
        // Row 1 (elements 1, 5, 9, 13) held the infinity.
        if (i % 4 == 1) {
            EXPECT_TRUE(std::isnan(z.m[i])) << i;
        } else {
            EXPECT_EQ(z.m[i], 0.0f) << i;
        }
    }

    Matrix4 o;
    o.m[12] = 4;
    // Even an identity rotation changes: the z axis comes out as (0, 0, -1), the cross product of
    // y and x, while the translation of 4 is kept.
    o.Orthonormalize();
    EXPECT_TRUE(o == Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 4, 0, 0, 1));
}

TEST(Matrix4Test, PrintWritesThreeRows) {
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    std::ostream& returned = Matrix4().Print();
    // cout must get its buffer back before captured is destroyed, or later output would go to a
    // dead stream buffer.
    std::cout.rdbuf(old);
    EXPECT_EQ(&returned, &std::cout);
    EXPECT_EQ(captured.str(), "1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n\n");
}

TEST(Matrix4Test, MixedProductsAndSums) {
    const Matrix3 diag(2, 0, 0, 0, 3, 0, 0, 0, 4);
    const Matrix4 m = QuarterTurnZ() + Vector3(1, 2, 3);
    const Matrix3 left = m * diag;   // upper 3x3 of m, times diag
    const Matrix3 right = diag * m;  // diag times upper 3x3 of m
    EXPECT_EQ(left.m[1], 2);         // column 0 of the rotation (0, 1, 0) times 2
    EXPECT_EQ(right.m[1], 3);        // row 1 scaled by 3
    const Matrix4 sum = Matrix4() + diag;
    EXPECT_EQ(sum.m[0], 3);
    EXPECT_EQ(sum.m[15], 1);
}

// Invert falls back to the identity for a singular matrix, whereas Inverse has no such fallback
// and lets the division by zero show.
TEST(Matrix3Test, InverseRules) {
    Matrix3 zero = Matrix3::Zero();
    zero.Invert();
    EXPECT_TRUE(zero == Matrix3());
    // Determinant exactly 1e-5 in float counts as singular.
    Matrix3 tiny(1e-5f, 0, 0, 0, 1, 0, 0, 0, 1);
    // An assertion that stops the test, since the next check means something only if the
    // determinant equals the limit to the last bit.
    ASSERT_EQ(tiny.Determinant(), 1e-5f);
    tiny.Invert();
    EXPECT_TRUE(tiny == Matrix3());

    const Matrix3 d = Matrix3(2, 0, 0, 0, 4, 0, 0, 0, 8).Inverse();
    EXPECT_TRUE(d == Matrix3(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f));

    const Matrix3 g(2, 1, 0.5f, -1, 3, 0.25f, 0.5f, -2, 4);
    Matrix3 inPlace = g;
    inPlace.Invert();
    EXPECT_TRUE(g.Inverse() == inPlace);
    const Matrix3 product = g * inPlace;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(product.m[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-6f);
    EXPECT_TRUE(std::isinf(Matrix3::Zero().Inverse().m[0]) || std::isnan(Matrix3::Zero().Inverse().m[0]));
}

TEST(Matrix3Test, RotationsCrossMatrixAndVectors) {
    Matrix3 r;
    r.RotateZ(90);
    ExpectNear(r * Vector3(1, 0, 0), {0, -1, 0});
    Matrix3 x;
    x.RotateX(90);
    ExpectNear(x * Vector3(0, 1, 0), {0, 0, -1});
    Matrix3 y;
    y.RotateY(90);
    ExpectNear(y * Vector3(1, 0, 0), {0, 0, 1});

    const Vector3 v(1, 2, 3), w(-4, 5, 0.5f);
    // Both sides come to (-14, -12.5, 13), which float holds exactly.
    EXPECT_TRUE(Matrix3::CrossMatrix(v) * w == v.Cross(w));
    EXPECT_TRUE(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9).Transposed() == Matrix3(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

TEST(Matrix2Test, InvertTransposeAndHelpers) {
    Matrix2 m(4, 2, 7, 6);  // columns (4, 2), (7, 6): det 24 - 14 = 10
    EXPECT_EQ(m.Determinant(), 10);
    Matrix2 inv = m;
    inv.Invert();
    const Matrix2 product = m * inv;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(product.m[i], (i == 0 || i == 3) ? 1.0f : 0.0f, 1e-6f);
    Matrix2 singular(1, 2, 2, 4);
    singular.Invert();
    EXPECT_EQ(singular.m[0], 1);
    EXPECT_EQ(singular.m[1], 0);
    Matrix2 t(1, 2, 3, 4);
    t.Transpose();
    EXPECT_EQ(t.m[1], 3);
    EXPECT_EQ(t.m[2], 2);
    float a = 1, b = 2;
    SwapFloats(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(Determinant2(1, 2, 3, 4), -2);
}

TEST(Vector3Test, AbsComparisonsAndArithmetic) {
    Vector3 v(-1, 2, -3);
    const Vector3 copy = v.Abs();
    EXPECT_TRUE(copy == Vector3(1, 2, 3));
    EXPECT_TRUE(v == Vector3(1, 2, 3));
    // Less-than needs each component to be smaller: 3 < 3 fails, so the result is false, while <=
    // accepts the tie.
    EXPECT_FALSE(Vector3(1, 2, 3) < Vector3(2, 3, 3));
    EXPECT_TRUE(Vector3(1, 2, 3) <= Vector3(2, 3, 3));
    EXPECT_TRUE(Vector3(1, 2, 3) + 1.0f == Vector3(2, 3, 4));
    EXPECT_EQ(Vector3(1, 2, 2).Length(), 3);
    EXPECT_EQ(Vector3(1, 2, 2).LengthSquared(), 9);
    EXPECT_EQ(Vector3(1, 2, 3).Dot(Vector3(4, 5, 6)), 32);
}

TEST(NormalsTest, VertexNormalSumsReferencingFaces) {
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    NormalFace up{{&a, &b, &c}, Vector3(0, 0, 1)};
    NormalFace side{{&a, &c, &d}, Vector3(1, 0, 0)};
    // Two equal corners span no area, so this normal has to come from the stored field, not from
    // the corners.
    NormalFace twice{{&b, &b, &d}, Vector3(0, 1, 0)};
    const NormalFace* faces[] = {&up, &side, &twice};
    ExpectNear(VertexNormal(a, 3, faces), Vector3(1, 0, 1) / std::sqrt(2.0f));
    // b is named twice by one face: that normal counts twice.
    ExpectNear(VertexNormal(b, 3, faces), Vector3(0, 2, 1) / std::sqrt(5.0f));
    const Vector3 lonely(5, 5, 5);
    // No face names this point, so a zero sum is normalised and 0 / 0 gives NaN.
    EXPECT_TRUE(std::isnan(VertexNormal(lonely, 3, faces).x));
}
