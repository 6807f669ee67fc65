/*
 * Does 3x3 matrix arithmetic on nine floats kept column after column, so index 3c + r underlies
 * the loops. The arithmetic operators return a new matrix, while Invert, Transpose and the
 * rotations change the object itself. Determinant and inverses go through the shared helpers in
 * oxu::math_detail. The rotations take sine and cosine from one degree conversion, then mix two
 * columns and leave the axis column alone.
 */
#include "math/Matrix3.h"

#include "math/Matrix4.h"
#include "math/MatrixDetail.h"

namespace {

// Whole degrees: (degrees as a float) times 3.141593 / 180 in double; cos and sin in double, rounded.
void WholeDegreeSinCos(int degrees, float& s, float& c) {
    // 3.141593 is slightly above pi, so 90 degrees gives a cosine near -1.7e-7, not 0, and quarter
    // turns do not compare exactly equal to whole numbers.
    const double a = static_cast<double>(static_cast<float>(degrees)) * 3.141593 / 180.0;
    s = static_cast<float>(std::sin(a));
    c = static_cast<float>(std::cos(a));
}

}  // namespace

Matrix3::Matrix3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3::Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

Matrix3 Matrix3::Zero() { return Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0); }

void Matrix3::Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8) {
    *this = Matrix3(m0, m1, m2, m3, m4, m5, m6, m7, m8);
}

void Matrix3::Identity() { *this = Matrix3(); }

void Matrix3::SetZero() { *this = Zero(); }

bool Matrix3::operator==(const Matrix3& b) const {
    for (int i = 0; i < 9; ++i) {
        // A value that is not a number equals nothing, so a matrix holding one differs even from
        // itself.
        if (!(m[i] == b.m[i])) return false;
    }
    return true;
}

Matrix3 Matrix3::operator+(const Matrix3& b) const {
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out.m[i] = m[i] + b.m[i];
    return out;
}

Matrix3 Matrix3::operator-(const Matrix3& b) const {
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out.m[i] = m[i] - b.m[i];
    return out;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
    Matrix3 out;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            out.m[3 * c + r] = m[r] * b.m[3 * c] + m[3 + r] * b.m[3 * c + 1] + m[6 + r] * b.m[3 * c + 2];
        }
    }
    return out;
}

Matrix3 Matrix3::operator*(const Matrix4& b) const {
    const Matrix3 upper(b.m[0], b.m[1], b.m[2], b.m[4], b.m[5], b.m[6], b.m[8], b.m[9], b.m[10]);
    return *this * upper;
}

Matrix3 Matrix3::operator*(float s) const {
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out.m[i] = m[i] * s;
    return out;
}

Vector3 Matrix3::operator*(const Vector3& v) const {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

Matrix3 Matrix3::operator/(float s) const {
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out.m[i] = m[i] / s;
    return out;
}

float Matrix3::Determinant() const { return oxu::math_detail::Determinant3(m); }

// The singular limit is absolute: a uniform scale of 0.02 has determinant 8e-6 and so becomes the
// identity.
Matrix3& Matrix3::Invert() {
    oxu::math_detail::Invert3(m);
    return *this;
}

Matrix3 Matrix3::Inverse() const {
    const float d = Determinant();
    float adj[9];
    oxu::math_detail::Adjugate3(m, adj);
    // A uniform scale of 0.01 gives k near 1e6 and an adjugate diagonal of 1e-4, hence 100 on the
    // diagonal, where Invert would give the identity.
    const float k = 1.0f / d;
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out.m[i] = adj[i] * k;
    return out;
}

Matrix3& Matrix3::Transpose() {
    *this = Transposed();
    return *this;
}

Matrix3 Matrix3::Transposed() const { return Matrix3(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]); }

void Matrix3::RotateX(int degrees) {
    float s, c;
    WholeDegreeSinCos(degrees, s, c);
    for (int r = 0; r < 3; ++r) {
        // Both old columns are saved first, since each new one needs both; from the identity, 90
        // degrees turns column 1 into about (0, 0, -1).
        const float c1 = m[3 + r], c2 = m[6 + r];
        m[3 + r] = c1 * c - c2 * s;
        m[6 + r] = c1 * s + c2 * c;
    }
}

void Matrix3::RotateY(int degrees) {
    float s, c;
    WholeDegreeSinCos(degrees, s, c);
    for (int r = 0; r < 3; ++r) {
        const float c0 = m[r], c2 = m[6 + r];
        m[r] = c0 * c + c2 * s;
        m[6 + r] = -c0 * s + c2 * c;
    }
}

void Matrix3::RotateZ(int degrees) {
    float s, c;
    WholeDegreeSinCos(degrees, s, c);
    for (int r = 0; r < 3; ++r) {
        const float c0 = m[r], c1 = m[3 + r];
        m[r] = c0 * c - c1 * s;
        m[3 + r] = c0 * s + c1 * c;
    }
}

// For v = (0, 0, 1), column 0 is (0, 1, 0), which is v x (1, 0, 0).
Matrix3 Matrix3::CrossMatrix(const Vector3& v) {
    // Rows (0, -z, y), (z, 0, -x), (-y, x, 0), stored column by column.
    return Matrix3(0, v.z, -v.y, -v.z, 0, v.x, v.y, -v.x, 0);
}
