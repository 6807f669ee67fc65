/*
 * Sets, combines, inverts and applies a row-major matrix whose upper 3x3 acts on TVector.
 * Operations with an output parameter write the caller's object and return it, so calls can be
 * chained. Where an output may also be an input, the values still needed are copied to locals
 * before the first write. Inverse3 relies on Determinant3 and on the default constructor's
 * identity for the elements it does not compute.
 */
#include "math/TMatrix.h"

#include <cassert>
#include <cmath>

namespace {

// Compared with the determinant itself, so it depends on scale: a uniform scale of 0.002 has
// determinant 8e-9 and counts as singular, while 0.003 gives 2.7e-8 and is inverted.
constexpr double kSingularDeterminant = 1e-8;

}  // namespace

TMatrix::TMatrix() { Identity(); }

TMatrix::TMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                 float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

TMatrix& TMatrix::Identity() {
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

float& TMatrix::Element(int row, int column) {
    // With NDEBUG defined the assert vanishes and the range is the caller's duty; column 4 would
    // then silently address the next row.
    assert(row >= 0 && row < 4 && column >= 0 && column < 4);
    return m[4 * row + column];
}

const float& TMatrix::Element(int row, int column) const {
    assert(row >= 0 && row < 4 && column >= 0 && column < 4);
    return m[4 * row + column];
}

TMatrix& TMatrix::SetRotation(float a, float b, float c) {
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    // With only c a quarter turn, m[0] is 0, m[1] is -1 and m[4] is 1, so +x turns to +y.
    m[0] = cb * cc;
    m[1] = -cb * sc;
    m[2] = sb;
    m[4] = ca * sc + sa * sb * cc;
    m[5] = ca * cc - sa * sb * sc;
    m[6] = -sa * cb;
    m[8] = sa * sc - ca * sb * cc;
    m[9] = sa * cc + ca * sb * sc;
    m[10] = ca * cb;
    return *this;
}

TVector TMatrix::RotateVector(const TVector& v) const {
    TVector out;
    // The other overload returns a reference to the local out, which is copied into the return
    // value before the local ends.
    return RotateVector(v, out);
}

TVector& TMatrix::RotateVector(const TVector& v, TVector& out) const {
    const float x = v.x, y = v.y, z = v.z;
    out.x = m[0] * x + m[1] * y + m[2] * z;
    out.y = m[4] * x + m[5] * y + m[6] * z;
    out.z = m[8] * x + m[9] * y + m[10] * z;
    return out;
}

TVector& TMatrix::TransformPoint(const TVector& p, TVector& out) const {
    const float x = p.x, y = p.y, z = p.z;
    out.x = m[0] * x + m[1] * y + m[2] * z + m[3];
    out.y = m[4] * x + m[5] * y + m[6] * z + m[7];
    out.z = m[8] * x + m[9] * y + m[10] * z + m[11];
    return out;
}

TMatrix& TMatrix::Add(const TMatrix& b, TMatrix& out) const {
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] + b.m[i];
    return out;
}

TMatrix& TMatrix::Scale(const float& s, TMatrix& out) const {
    const float k = s;  // s may be an element of out
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] * k;
    return out;
}

TMatrix& TMatrix::Multiply(const TMatrix& b, TMatrix& out) const {
    // Writing straight into out would spoil an aliased operand: the new m[0] would be read again
    // for the other columns of row 0.
    float r[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r[4 * row + col] = m[4 * row] * b.m[col] + m[4 * row + 1] * b.m[4 + col] +
                               m[4 * row + 2] * b.m[8 + col] + m[4 * row + 3] * b.m[12 + col];
        }
    }
    for (int i = 0; i < 16; ++i) out.m[i] = r[i];
    return out;
}

TMatrix& TMatrix::Subtract3(const TMatrix& b, TMatrix& out) const {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out.m[4 * row + col] = m[4 * row + col] - b.m[4 * row + col];
    }
    return out;
}

float TMatrix::Determinant3() const {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

TMatrix TMatrix::Inverse3() const {
    const float det = Determinant3();
    TMatrix out;  // identity
    // A caller that must tell a singular matrix from one whose inverse is the identity has to
    // check Determinant3 itself.
    if (std::fabs(static_cast<double>(det)) < kSingularDeterminant) return out;
    // These are the cofactors already transposed, row by row. For diag(2, 4, 5) the first is 20
    // and the determinant 40, giving 0.5.
    const float adjugate[9] = {m[5] * m[10] - m[6] * m[9], m[9] * m[2] - m[1] * m[10], m[1] * m[6] - m[2] * m[5],
                               m[8] * m[6] - m[4] * m[10], m[0] * m[10] - m[8] * m[2], m[4] * m[2] - m[0] * m[6],
                               m[9] * m[4] - m[8] * m[5], m[8] * m[1] - m[9] * m[0], m[0] * m[5] - m[4] * m[1]};
    const float k = 1.0f / det;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out.m[4 * row + col] = adjugate[3 * row + col] * k;
    }
    return out;
}

TMatrix& TMatrix::Transpose() {
    for (int row = 0; row < 4; ++row) {
        // Starting right of the diagonal swaps each pair once; starting at 0 would swap it back.
        for (int col = row + 1; col < 4; ++col) {
            const float t = m[4 * row + col];
            m[4 * row + col] = m[4 * col + row];
            m[4 * col + row] = t;
        }
    }
    return *this;
}

// The block is shared by every matrix on the thread, so a call on a second matrix overwrites the
// first one's result.
const float* TMatrix::TransposedCopy() const {
    // One block per thread, so a loader thread and the render thread never share it.
    thread_local float block[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) block[4 * col + row] = m[4 * row + col];
    }
    return block;
}
