/*
 * Implements 4x4 transform arithmetic on sixteen floats in column order. The World methods
 * multiply on the left, so they combine rows 0 to 2 within each column and carry the translation
 * along, while Translate, MultiplyRotation and RotateX/Y/Z multiply on the right and combine
 * columns. Invert looks at row 3 to choose the affine or the general path; it does not choose
 * InvertRigid or InvertBlocks. The in-place methods copy old values out first wherever a later
 * line still needs them.
 */
#include "math/Matrix4.h"

#include <cmath>
#include <iostream>
#include <sstream>

#include "math/MatrixDetail.h"

namespace {

// The world rotations convert with 3.141593 / 180 as a float, not 0.017453292.
constexpr float kWorldDegToRad = 0.017453294f;

void WholeDegreeSinCos(int degrees, float& s, float& c) {
    const double a = static_cast<double>(static_cast<float>(degrees)) * 3.141593 / 180.0;
    s = static_cast<float>(std::sin(a));
    c = static_cast<float>(std::cos(a));
}

}  // namespace

void Matrix4::Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                  float m9, float m10, float m11, float m12, float m13, float m14, float m15) {
    *this = Matrix4(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15);
}

void Matrix4::Identity() { *this = Matrix4(); }

void Matrix4::SetZero() {
    for (float& e : m) e = 0.0f;
}

bool Matrix4::operator==(const Matrix4& b) const {
    for (int i = 0; i < 16; ++i) {
        if (!(m[i] == b.m[i])) return false;
    }
    return true;
}

Matrix4 Matrix4::operator+(const Matrix4& b) const {
    Matrix4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] + b.m[i];
    return out;
}

Matrix4 Matrix4::operator+(const Matrix3& b) const {
    Matrix4 out = *this;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) out.m[4 * c + r] += b.m[3 * c + r];
    }
    return out;
}

Matrix4 Matrix4::operator+(const Vector3& v) const {
    Matrix4 out = *this;
    out.m[12] += v.x;
    out.m[13] += v.y;
    out.m[14] += v.z;
    return out;
}

Matrix4 Matrix4::operator-(const Matrix4& b) const {
    Matrix4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] - b.m[i];
    return out;
}

Matrix3 Matrix4::operator*(const Matrix3& b) const {
    const Matrix3 upper(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
    return upper * b;
}

Matrix4 Matrix4::operator*(float s) const {
    Matrix4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] * s;
    return out;
}

Vector4 Matrix4::operator*(const Vector4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Matrix4 Matrix4::operator/(float s) const {
    Matrix4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] / s;
    return out;
}

// Takes w as 1 and does not form the resulting w, so a projection matrix gets no perspective
// divide here.
Vector3 Matrix4::TransformPoint(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Gives the minor without a sign; Determinant supplies the alternating signs when it sums.
float Matrix4::Cofactor(float f0, float f1, float f2, float f3, float f4, float f5, float f6, float f7,
                        float f8) {
    return f0 * (f4 * f8 - f5 * f7) - f1 * (f3 * f8 - f5 * f6) + f2 * (f3 * f7 - f4 * f6);
}

float Matrix4::Determinant() const {
    // The minor of element r of column 0: rows other than r, columns 1 to 3, read row by row.
    const float c0 = Cofactor(m[5], m[9], m[13], m[6], m[10], m[14], m[7], m[11], m[15]);
    const float c1 = Cofactor(m[4], m[8], m[12], m[6], m[10], m[14], m[7], m[11], m[15]);
    const float c2 = Cofactor(m[4], m[8], m[12], m[5], m[9], m[13], m[7], m[11], m[15]);
    const float c3 = Cofactor(m[4], m[8], m[12], m[5], m[9], m[13], m[6], m[10], m[14]);
    return m[0] * c0 - m[1] * c1 + m[2] * c2 - m[3] * c3;
}

Matrix4& Matrix4::Invert() {
    // The comparison is exact: m15 = 2 or a tiny nonzero m3 takes the general path. The paths also
    // differ on singular input: a zero 3x3 with translation (1, 2, 3) ends as the identity with
    // translation (-1, -2, -3) on the affine path, whereas the general path yields the full
    // identity.
    if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f) return InvertAffine();
    return InvertGeneral();
}

Matrix4& Matrix4::InvertAffine() {
    // The same inverse as Matrix3::Invert on the upper 3x3, without leaving this translation unit.
    float r[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    oxu::math_detail::Invert3(r);
    const float tx = m[12], ty = m[13], tz = m[14];
    m[0] = r[0];
    m[1] = r[1];
    m[2] = r[2];
    m[4] = r[3];
    m[5] = r[4];
    m[6] = r[5];
    m[8] = r[6];
    m[9] = r[7];
    m[10] = r[8];
    // The inverse of v' = R v + t is R'(v' - t), so the new translation is -(R' t). Scale 2 with
    // translation (4, 0, 0) gives 0.5 on the diagonal and -2 in m12.
    m[12] = -(r[0] * tx + r[3] * ty + r[6] * tz);
    m[13] = -(r[1] * tx + r[4] * ty + r[7] * tz);
    m[14] = -(r[2] * tx + r[5] * ty + r[8] * tz);
    return *this;
}

// Valid only for orthonormal axes, which is not tested: a uniform scale of 2 would stay 2 rather
// than become 0.5. The diagonal is its own transpose and is not rewritten.
Matrix4& Matrix4::InvertRigid() {
    const float tx = m[12], ty = m[13], tz = m[14];
    const float r0 = m[0], r1 = m[1], r2 = m[2], r4 = m[4], r5 = m[5], r6 = m[6], r8 = m[8], r9 = m[9],
                r10 = m[10];
    m[1] = r4;
    m[2] = r8;
    m[4] = r1;
    m[6] = r9;
    m[8] = r2;
    m[9] = r6;
    m[12] = -(r0 * tx + r1 * ty + r2 * tz);
    m[13] = -(r4 * tx + r5 * ty + r6 * tz);
    m[14] = -(r8 * tx + r9 * ty + r10 * tz);
    return *this;
}

Matrix4& Matrix4::InvertGeneral() {
    float adjugate[16];
    const float det = oxu::math_detail::Adjugate4(m, adjugate);
    if (oxu::math_detail::IsSingular(det)) {
        Identity();
        return *this;
    }
    const float k = 1.0f / det;
    for (int i = 0; i < 16; ++i) m[i] = adjugate[i] * k;
    return *this;
}

// For A = 2I and B = C = D = I, aInvB is 0.5I, s is I - 0.5I = 0.5I and sInv is 2I. Both
// off-diagonal blocks then come to -I and topLeft to 0.5I + 0.5I = I. Matrix products do not
// commute, so the factor order must stay.
Matrix4& Matrix4::InvertBlocks() {
    // Blocks in Matrix2's column-major order: A rows 0-1 / columns 0-1, B rows 0-1 / columns 2-3,
    // C rows 2-3 / columns 0-1, D rows 2-3 / columns 2-3.
    Matrix2 a(m[0], m[1], m[4], m[5]);
    const Matrix2 b(m[8], m[9], m[12], m[13]);
    const Matrix2 c(m[2], m[3], m[6], m[7]);
    const Matrix2 d(m[10], m[11], m[14], m[15]);

    const Matrix2 aInv = a.Invert();
    const Matrix2 aInvB = aInv * b;
    const Matrix2 cAInv = c * aInv;
    Matrix2 s = d - c * aInvB;
    // Checked before inverting, because Matrix2::Invert turns a singular s into the identity
    // without reporting it, and the blocks would then be built from that.
    if (oxu::math_detail::IsSingular(s.Determinant())) {
        Identity();
        return *this;
    }
    const Matrix2 sInv = s.Invert();
    const Matrix2 topRight = -(aInvB * sInv);
    const Matrix2 bottomLeft = -(sInv * cAInv);
    const Matrix2 topLeft = aInv + aInvB * sInv * cAInv;

    Set(topLeft.m[0], topLeft.m[1], bottomLeft.m[0], bottomLeft.m[1],  //
        topLeft.m[2], topLeft.m[3], bottomLeft.m[2], bottomLeft.m[3],  //
        topRight.m[0], topRight.m[1], sInv.m[0], sInv.m[1],            //
        topRight.m[2], topRight.m[3], sInv.m[2], sInv.m[3]);
    return *this;
}

Matrix4& Matrix4::Transpose() {
    for (int r = 0; r < 4; ++r) {
        // Starting at r + 1 swaps each off-diagonal pair once; running over all columns would swap
        // each pair twice and undo the transpose.
        for (int c = r + 1; c < 4; ++c) SwapFloats(m[4 * c + r], m[4 * r + c]);
    }
    return *this;
}

Matrix4 Matrix4::TransposedRotation() const {
    Matrix4 out = *this;
    out.m[1] = m[4];
    out.m[2] = m[8];
    out.m[4] = m[1];
    out.m[6] = m[9];
    out.m[8] = m[2];
    out.m[9] = m[6];
    return out;
}

// Rodrigues' formula, which gives a pure rotation for a unit axis. Axis (0, 0, 2) at 90 degrees
// makes k about 1 and r22 about 4, so z is stretched.
Matrix4& Matrix4::RotateWorld(float degrees, float x, float y, float z) {
    const float a = degrees * kWorldDegToRad;
    const float s = std::sin(a), c = std::cos(a), k = 1.0f - c;
    const float r00 = x * x * k + c, r01 = x * y * k - z * s, r02 = x * z * k + y * s;
    const float r10 = x * y * k + z * s, r11 = y * y * k + c, r12 = y * z * k - x * s;
    const float r20 = x * z * k - y * s, r21 = y * z * k + x * s, r22 = z * z * k + c;
    for (int col = 0; col < 4; ++col) {
        float* v = m + 4 * col;
        const float v0 = v[0], v1 = v[1], v2 = v[2];
        v[0] = r00 * v0 + r01 * v1 + r02 * v2;
        v[1] = r10 * v0 + r11 * v1 + r12 * v2;
        v[2] = r20 * v0 + r21 * v1 + r22 * v2;
    }
    return *this;
}

Matrix4& Matrix4::RotateWorld(float degrees, const Vector3& axis) {
    return RotateWorld(degrees, axis.x, axis.y, axis.z);
}

Matrix4& Matrix4::RotateWorldX(float degrees) {
    const float a = degrees * kWorldDegToRad;
    const float s = std::sin(a), c = std::cos(a);
    for (int col = 0; col < 4; ++col) {
        const float y = m[4 * col + 1], z = m[4 * col + 2];
        m[4 * col + 1] = c * y - s * z;
        m[4 * col + 2] = s * y + c * z;
    }
    return *this;
}

Matrix4& Matrix4::RotateWorldY(float degrees) {
    const float a = degrees * kWorldDegToRad;
    const float s = std::sin(a), c = std::cos(a);
    for (int col = 0; col < 4; ++col) {
        const float x = m[4 * col], z = m[4 * col + 2];
        m[4 * col] = c * x + s * z;
        m[4 * col + 2] = -s * x + c * z;
    }
    return *this;
}

Matrix4& Matrix4::RotateWorldZ(float degrees) {
    const float a = degrees * kWorldDegToRad;
    const float s = std::sin(a), c = std::cos(a);
    // Column 3 takes part: at 90 degrees a translation of (1, 0, 0) moves to about (0, 1, 0).
    // RotateZ turns the other way and leaves the translation alone.
    for (int col = 0; col < 4; ++col) {
        const float x = m[4 * col], y = m[4 * col + 1];
        m[4 * col] = c * x - s * y;
        m[4 * col + 1] = s * x + c * y;
    }
    return *this;
}

Matrix4& Matrix4::ScaleWorld(float s) { return ScaleWorld(s, s, s); }

Matrix4& Matrix4::ScaleWorld(float x, float y, float z) {
    for (int col = 0; col < 4; ++col) {
        m[4 * col] *= x;
        m[4 * col + 1] *= y;
        m[4 * col + 2] *= z;
    }
    return *this;
}

Matrix4& Matrix4::TranslateWorld(float x, float y, float z) {
    for (int col = 0; col < 4; ++col) {
        // For an affine matrix w is 0, 0, 0, 1 across the columns, so only the translation moves;
        // a projective matrix can have its other columns changed as well.
        const float w = m[4 * col + 3];
        m[4 * col] += x * w;
        m[4 * col + 1] += y * w;
        m[4 * col + 2] += z * w;
    }
    return *this;
}

Matrix4& Matrix4::TranslateWorld(const Vector3& t) { return TranslateWorld(t.x, t.y, t.z); }

// The offset is measured along the matrix's own axes: with a diagonal of 2, x = 1 adds 2 to m12,
// where TranslateWorld adds 1.
void Matrix4::Translate(float x, float y, float z) {
    m[12] += x * m[0] + y * m[4] + z * m[8];
    m[13] += x * m[1] + y * m[5] + z * m[9];
    m[14] += x * m[2] + y * m[6] + z * m[10];
}

// Matches this times diag(x, y, z, 1) while the rest of the 3x3 is 0, as before any rotation is
// applied; off-diagonal elements are not scaled.
void Matrix4::Scale(float x, float y, float z) {
    m[0] *= x;
    m[5] *= y;
    m[10] *= z;
}

void Matrix4::SetAxes(const Vector3& a, const Vector3& b, const Vector3& c) {
    m[0] = a.x;
    m[1] = a.y;
    m[2] = a.z;
    m[4] = b.x;
    m[5] = b.y;
    m[6] = b.z;
    m[8] = c.x;
    m[9] = c.y;
    m[10] = c.z;
}

void Matrix4::MultiplyRotation(const Matrix4& b) {
    // Collected apart because each new column needs all three old ones; this also lets b be this
    // very matrix.
    float out[12];
    for (int c = 0; c < 3; ++c) {
        const float b0 = b.m[4 * c], b1 = b.m[4 * c + 1], b2 = b.m[4 * c + 2];
        for (int r = 0; r < 4; ++r) out[4 * c + r] = m[r] * b0 + m[4 + r] * b1 + m[8 + r] * b2;
    }
    for (int i = 0; i < 12; ++i) m[i] = out[i];
}

namespace {

// this := this R for the three local rotations, s and c of the angle; column 3 is never touched.
void LocalRotateX(float* m, float s, float c) {
    // Row 3 is included so that the product also holds for a projective matrix.
    for (int r = 0; r < 4; ++r) {
        const float c1 = m[4 + r], c2 = m[8 + r];
        m[4 + r] = c1 * c - c2 * s;
        m[8 + r] = c1 * s + c2 * c;
    }
}

// The signs of s look reversed next to X and Z because the axes follow in cyclic order: here
// column 2 comes first and column 0 second.
void LocalRotateY(float* m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        const float c0 = m[r], c2 = m[8 + r];
        m[r] = c0 * c + c2 * s;
        m[8 + r] = -c0 * s + c2 * c;
    }
}

void LocalRotateZ(float* m, float s, float c) {
    for (int r = 0; r < 4; ++r) {
        const float c0 = m[r], c1 = m[4 + r];
        m[r] = c0 * c - c1 * s;
        m[4 + r] = c0 * s + c1 * c;
    }
}

}  // namespace

void Matrix4::RotateX(int degrees) {
    float s, c;
    WholeDegreeSinCos(degrees, s, c);
    LocalRotateX(m, s, c);
}

void Matrix4::RotateY(int degrees) {
    float s, c;
    WholeDegreeSinCos(degrees, s, c);
    LocalRotateY(m, s, c);
}

void Matrix4::RotateZ(int degrees) {
    float s, c;
    WholeDegreeSinCos(degrees, s, c);
    LocalRotateZ(m, s, c);
}

// The argument type selects the unit: RotateX(90) turns by degrees, RotateX(90.0f) by 90 radians,
// and a double argument is ambiguous and does not compile.
void Matrix4::RotateX(float radians) { LocalRotateX(m, std::sin(radians), std::cos(radians)); }

void Matrix4::RotateY(float radians) { LocalRotateY(m, std::sin(radians), std::cos(radians)); }

void Matrix4::RotateZ(float radians) { LocalRotateZ(m, std::sin(radians), std::cos(radians)); }

void Matrix4::MultiplyByZero() {
    Matrix4 zero;
    // Unlike SetZero, a product lets non-finite values through: an infinity in m12 times 0 makes
    // all of row 0 not a number.
    zero.SetZero();
    *this = *this * zero;
}

void Matrix4::Orthonormalize() {
    const Vector3 x(m[0], m[1], m[2]);
    const Vector3 y(m[4], m[5], m[6]);
    // Y keeps its direction, the old column 2 is not read, and X is rebuilt at right angles to
    // both. The operand order fixes the sign of Z: the identity ends with column 2 = (0, 0, -1).
    const Vector3 z = y.Cross(x);
    const Vector3 x2 = z.Cross(y);
    SetAxes(x2 / x2.Length(), y / y.Length(), z / z.Length());
}

std::ostream& Matrix4::Print() const {
    // Formatted first and written in one piece, so the rows stay together when threads print.
    std::ostringstream rows;
    rows << m[0] << "\t" << m[4] << "\t" << m[8] << "\t" << m[12] << "\n";
    rows << m[1] << "\t" << m[5] << "\t" << m[9] << "\t" << m[13] << "\n";
    rows << m[2] << "\t" << m[6] << "\t" << m[10] << "\t" << m[14] << "\n\n";
    std::ostream& out = std::cout;
    out << rows.str();
    out.flush();
    return out;
}
