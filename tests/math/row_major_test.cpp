/*
 * Unit tests for the TVec2/3/4 vectors, the 4x4 matrix TMat4 and the quaternion TQuat. Small known
 * inputs go through each operation and the results are compared with values worked out by hand,
 * exactly where the arithmetic is exact in float and within a tolerance elsewhere. Matrices are
 * stored row by row, so translation sits in m[3], m[7] and m[11], and vectors multiply from the
 * right as columns. General() supplies a dense invertible matrix, so that a swapped or missing
 * element changes the result. The tests share no mutable state and run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "math/TMat4.h"
#include "platform/Random.h"

namespace {

// NaN compares unequal to everything, itself included, which the comparison and determinant tests
// below depend on.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectNear(const TVec3& a, const TVec3& b, float tolerance = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// In a 4x4 array the diagonal is 0, 5, 10 and 15, the indices divisible by 5. The default
// tolerance of 0 demands exact ones and zeros; products of rounded values need a tolerance passed
// in.
void ExpectIdentity(const TMat4& m, float tolerance = 0.0f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, tolerance) << i;
}

// A well-conditioned general matrix with a projective bottom row.
TMat4 General() { return TMat4(2, 0.5f, -1, 3, 0.25f, 4, 1, -2, 1, -0.5f, 3, 1, 0.1f, 0.2f, 0.3f, 1.5f); }

// Goes through operator<<, so failure messages show vectors in the same form that StreamOutput
// checks.
template <typename Vec>
std::string Text(const Vec& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

TEST(TVecTest, ComponentwiseOperators) {
    EXPECT_EQ(TVec4(1, 2, 3, 10) - TVec4(0, 0, 0, 1), TVec4(1, 2, 3, 9));
    EXPECT_EQ(TVec4(2, 4, 6, 8) / 2.0f, TVec4(1, 2, 3, 4));
    // Vector times vector multiplies component by component, (1*2, 2*3, 3*4); it is not a dot
    // product.
    EXPECT_EQ(TVec3(1, 2, 3) * TVec3(2, 3, 4), TVec3(2, 6, 12));
    EXPECT_EQ(12.0f / TVec3(1, 2, 3), TVec3(12, 6, 4));
    EXPECT_EQ(2.0f * TVec2(1, -2), TVec2(2, -4));
    EXPECT_EQ(-TVec2(1, -2), TVec2(-1, 2));
    EXPECT_EQ(TVec4(TVec3(1, 2, 3), 4), TVec4(1, 2, 3, 4));
    EXPECT_EQ(Pow(TVec3(2, 3, 4), 2.0f), TVec3(4, 9, 16));
    EXPECT_EQ(Exp(TVec2(0, 0)), TVec2(1, 1));
}

TEST(TVecTest, ComparisonsHoldOnlyForEveryComponent) {
    struct Case {
        TVec2 a, b;
        bool less, lessEqual, greater, greaterEqual;
    };
    // In the first row x is smaller but y is larger, so all four relations are false. Negating one
    // relation therefore does not give the opposite one: !(a < b) does not mean a >= b.
    const Case cases[] = {
        {{1, 2}, {2, 1}, false, false, false, false},
        {{1, 1}, {2, 2}, true, true, false, false},
        {{2, 2}, {2, 2}, false, true, false, true},
        {{0, kNaN}, {1, 1}, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << Text(c.a) << Text(c.b);
        EXPECT_EQ(c.a <= c.b, c.lessEqual) << Text(c.a) << Text(c.b);
        EXPECT_EQ(c.a > c.b, c.greater) << Text(c.a) << Text(c.b);
        EXPECT_EQ(c.a >= c.b, c.greaterEqual) << Text(c.a) << Text(c.b);
    }
    // One NaN component is enough for IsNan. Equality follows float rules, so a vector holding NaN
    // differs even from an identical copy.
    EXPECT_TRUE(IsNan(TVec2(0, kNaN)));
    EXPECT_FALSE(IsNan(TVec3(0, 1, 2)));
    EXPECT_FALSE(TVec2(kNaN, 0) == TVec2(kNaN, 0));
    EXPECT_TRUE(TVec2(kNaN, 0) != TVec2(kNaN, 0));
}

TEST(TVecTest, StreamOutput) {
    EXPECT_EQ(Text(TVec2(1.5f, -2)), "(1.5, -2)");
    // Streams print six significant digits by default and switch to exponent form for large
    // values, hence 1e+07.
    EXPECT_EQ(Text(TVec3(0, 0.25f, 1e7f)), "(0, 0.25, 1e+07)");
    EXPECT_EQ(Text(TVec4(1, 2, 3, 4)), "(1, 2, 3, 4)");
}

TEST(TVecTest, LengthNormalizedCrossAbs) {
    EXPECT_FLOAT_EQ(TVec3(2, 3, 6).Length(), 7);
    ExpectNear(TVec3(0, 3, 4).Normalized(), {0, 0.6f, 0.8f});
    EXPECT_TRUE(IsNan(TVec3(0, 0, 0).Normalized()));  // no guard
    EXPECT_EQ(TVec3(1, 0, 0).Cross(TVec3(0, 1, 0)), TVec3(0, 0, 1));
    EXPECT_EQ(TVec3(-1, 2, -3).Abs(), TVec3(1, 2, 3));
}

TEST(TMat4Test, ConstructionAndPointProducts) {
    ExpectIdentity(TMat4());
    const TMat4 t = TMat4::Translate({1, 2, 3});
    EXPECT_EQ(t * TVec3(0, 0, 0), TVec3(1, 2, 3));
    // With w = 0 the translation column is multiplied by zero, so a direction stays where it is;
    // with w = 1 on the next line it is moved.
    EXPECT_EQ(t * TVec4(0, 0, 0, 0), TVec4(0, 0, 0, 0));
    EXPECT_EQ(t * TVec4(1, 1, 1, 1), TVec4(2, 3, 4, 1));
    // The point product ignores the bottom row and divides by nothing.
    const TMat4 projective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 5);
    EXPECT_EQ(projective * TVec3(1, 2, 3), TVec3(1, 2, 3));
    // The four-component product does use the bottom row: w = 5*1 + 5*2 + 5*3 + 5*1 = 35.
    EXPECT_EQ(projective * TVec4(1, 2, 3, 1), TVec4(1, 2, 3, 35));
}

TEST(TMat4Test, ProductAppliesRightOperandFirst) {
    const TMat4 move = TMat4::Translate({10, 0, 0});
    const TMat4 turn = TMat4::Rotate({0, 0, 1}, 90);
    // turn * move: move first, then turn: (1, 0, 0) -> (11, 0, 0) -> (0, 11, 0).
    ExpectNear((turn * move) * TVec3(1, 0, 0), {0, 11, 0}, 1e-5f);
    // Here the turn comes first: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    ExpectNear((move * turn) * TVec3(1, 0, 0), {10, 1, 0}, 1e-5f);
    // Arrays in OpenGL's column order multiply in the opposite order.
    const TMat4 a = General();
    const TMat4 b = TMat4::FromEulerZYX({10, 20, 30});
    EXPECT_TRUE((a * b).Transpose() == b.Transpose() * a.Transpose());
}

TEST(TMat4Test, EqualityTolerance) {
    const TMat4 a = General();
    TMat4 b = a;
    // A single element that is 2e-6 off breaks equality. Below, all sixteen elements are 5e-7 off,
    // 8e-6 in total, and still compare equal, so the tolerance applies to each element and not to
    // a sum.
    b.m[7] += 2e-6f;
    EXPECT_FALSE(a == b);
    TMat4 c = TMat4();
    for (float& e : c.m) e += 5e-7f;
    EXPECT_TRUE(TMat4() == c);
}

TEST(TMat4Test, Projections) {
    // For near 1 and far 3, m[10] = -(3 + 1) / (3 - 1) = -2 and m[11] = -2 * 3 * 1 / (3 - 1) = -3.
    // The -1 in m[14] makes w equal to -z, since the view looks along negative z.
    const TMat4 p = TMat4::Perspective(90, 1, 1, 3);
    EXPECT_NEAR(p.m[0], 1, 1e-6f);
    EXPECT_NEAR(p.m[5], 1, 1e-6f);
    EXPECT_EQ(p.m[10], -2);
    EXPECT_EQ(p.m[11], -3);
    EXPECT_EQ(p.m[14], -1);
    EXPECT_EQ(p.m[15], 0);
    // An aspect ratio of 2 halves the x scale: 1 / tan(45 degrees) / 2 = 0.5.
    EXPECT_NEAR(TMat4::Perspective(90, 2, 1, 3).m[0], 0.5f, 1e-6f);

    const TMat4 o = TMat4::Ortho(-1, 1, -1, 1, -1, 1);
    EXPECT_TRUE(o == TMat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1));
    const TMat4 shifted = TMat4::Ortho(0, 4, 0, 2, 1, 5);
    // Near and far are distances along negative z, so z = -5 lies on the far plane and maps to 1,
    // while z = -1 lies on the near plane and maps to -1.
    ExpectNear(shifted * TVec3(4, 2, -5), {1, 1, 1});
    ExpectNear(shifted * TVec3(0, 0, -1), {-1, -1, -1});
}

TEST(TMat4Test, InvertGeneralSingularAndAliased) {
    TMat4 untouched = General();
    const TMat4 before = untouched;
    TMat4 zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A refused inversion must leave the output as it was; callers can keep their old matrix when
    // Invert returns false.
    EXPECT_FALSE(zero.Invert(untouched));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(untouched.m[i], before.m[i]);

    TMat4 out;
    ASSERT_TRUE(TMat4::Translate({1, 2, 3}).Invert(out));
    EXPECT_TRUE(out == TMat4::Translate({-1, -2, -3}));

    const TMat4 a = General();
    ASSERT_TRUE(a.Invert(out));
    ExpectIdentity(a * out, 1e-5f);
    ExpectIdentity(out * a, 1e-5f);

    TMat4 self = a;
    // The output may be the matrix itself. The result has to match the separate output to the last
    // bit, so no element may be overwritten while later ones still read it.
    ASSERT_TRUE(self.Invert(self));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(self.m[i], out.m[i]);

    TMat4 nan = a;
    nan.m[5] = kNaN;
    EXPECT_TRUE(nan.Invert(out));  // a determinant that is not a number is not 0
}

TEST(TMat4Test, InvertManyGeneralMatrices) {
    // Every one of the sixteen cofactor lanes is exercised by dense random matrices.
    oxu::RandomGenerator g;
    // A fixed seed gives the same 200 matrices on each run, so a failure can be repeated.
    g.Seed(2024);
    for (int k = 0; k < 200; ++k) {
        TMat4 a;
        // A draw of 0 becomes -1 and one of 32767 becomes 1. Adding 3 on the diagonal lifts those
        // entries to between 2 and 4, which keeps the matrices away from singular ones.
        for (int i = 0; i < 16; ++i) a.m[i] = g.Next() / 32767.0f * 2.0f - 1.0f + ((i % 5 == 0) ? 3.0f : 0.0f);
        TMat4 inv;
        ASSERT_TRUE(a.Invert(inv));
        SCOPED_TRACE(k);
        ExpectIdentity(a * inv, 1e-5f);
    }
}

TEST(TMat4Test, InverseRigidTransposeAndScale) {
    const TMat4 rigid = TMat4::Translate({1, -2, 3}) * TMat4::Rotate({0, 1, 0}, 30);
    ExpectIdentity(rigid.InverseRigid() * rigid, 1e-6f);
    const TMat4 t = General().Transpose();
    // Index 4 is row 1, column 0, and moves to row 0, column 1; index 3 is row 0, column 3, and
    // moves to row 3, column 0.
    EXPECT_EQ(t.m[1], General().m[4]);
    EXPECT_EQ(t.m[12], General().m[3]);
    const TMat4 s = TMat4::Scale({2, 3, 4});
    EXPECT_TRUE(s == TMat4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
}

TEST(TMat4Test, RotationsAndEulerConventions) {
    struct Case {
        const char* name;
        TMat4 m;
        TVec3 in, expected;
    };
    // The two Euler conventions differ in sign: for z = 90, ZYX sends x to +y and Alt sends it to
    // -y. For y = 90, Alt gives -z, as a right-handed turn does.
    const Case cases[] = {
        {"Rotate z 90", TMat4::Rotate({0, 0, 1}, 90), {1, 0, 0}, {0, 1, 0}},
        {"Rotate x 90", TMat4::Rotate({1, 0, 0}, 90), {0, 1, 0}, {0, 0, 1}},
        {"ZYX z 90", TMat4::FromEulerZYX({0, 0, 90}), {1, 0, 0}, {0, 1, 0}},
        {"Alt z 90", TMat4::FromEulerAlt({0, 0, 90}), {1, 0, 0}, {0, -1, 0}},
        // x acts first: (0, 1, 0) -x90-> (0, 0, 1) -y90-> (1, 0, 0) -z0-> (1, 0, 0)
        {"ZYX x then y", TMat4::FromEulerZYX({90, 90, 0}), {0, 1, 0}, {1, 0, 0}},
        {"Alt y 90", TMat4::FromEulerAlt({0, 90, 0}), {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) ExpectNear(c.m * c.in, c.expected, 1e-6f);
    // An unnormalised axis scales as well as turns.
    const TMat4 big = TMat4::Rotate({0, 0, 2}, 90);
    // The zz element is z*z*(1 - cos) + cos, here 4 * 1 + 0 = 4; a unit axis would give 1.
    EXPECT_NEAR(big.m[10], 4, 1e-6f);
}

TEST(TMat4Test, FrameColumns) {
    const TMat4 f = TMat4::Frame({1, 2, 3}, {0, 0, 1}, {0, 1, 0});
    // Column 0 is the cross product of the second and third arguments, z x y = -x; columns 1 and 2
    // are y and z, and column 3 is the position.
    EXPECT_TRUE(f == TMat4(-1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1));
    const TMat4 parallel = TMat4::Frame({0, 0, 0}, {0, 1, 0}, {0, 1, 0});
    // Parallel directions have a zero cross product, and normalising it yields NaN.
    EXPECT_TRUE(std::isnan(parallel.m[0]));
}

TEST(TQuatTest, MatricesAndAxisAngle) {
    // Starts from zeros because a default TMat4 is already the identity and would hide a GetMatrix
    // that wrote nothing.
    TMat4 m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    TQuat().GetMatrix(&m);
    ExpectIdentity(m);
    TQuat().GetMatrix(nullptr);  // writes nothing, must not crash

    TQuat q;
    q.FromAxisAngle(0, 0, 1, 180);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 1);
    // The half angle is 90 degrees, which float cannot hold exactly in radians, so its cosine is
    // tiny but not zero.
    EXPECT_NE(q.w, 0.0f);
    EXPECT_LT(std::fabs(q.w), 1e-7f);

    TQuat quarter;
    quarter.FromAxisAngle(0, 0, 1, 90);
    quarter.GetMatrix(&m);
    ExpectNear(m * TVec3(1, 0, 0), {0, 1, 0});
    // FromQuat divides by the squared norm, so a scaled quaternion gives the same rotation.
    TQuat scaled = quarter;
    // Rotation terms are products of two components, so tripling the quaternion multiplies them by
    // 9, which the squared norm cancels.
    scaled.x *= 3;
    scaled.y *= 3;
    scaled.z *= 3;
    scaled.w *= 3;
    EXPECT_TRUE(TMat4::FromQuat(scaled) == m);

    // Two quarter turns about z make a half turn.
    const TQuat half = quarter * quarter;
    // Both z and w are about 0.7071, so z = 0.5 + 0.5 = 1 and w = 0.5 - 0.5 = 0.
    EXPECT_NEAR(half.z, 1, 1e-6f);
    EXPECT_NEAR(half.w, 0, 1e-6f);
}
