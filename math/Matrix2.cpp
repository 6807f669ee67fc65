/*
 * Implements 2x2 float matrices stored by column, row r and column c at element 2c + r. The
 * operators return new matrices, while Invert and Transpose change the object and return it for
 * chaining.
 */
#include "math/Matrix2.h"

#include <cmath>

#include "math/MatrixDetail.h"

Matrix2::Matrix2() : m{1, 0, 0, 1} {}

Matrix2::Matrix2(float m0, float m1, float m2, float m3) : m{m0, m1, m2, m3} {}

void Matrix2::Set(float m0, float m1, float m2, float m3) {
    m[0] = m0;
    m[1] = m1;
    m[2] = m2;
    m[3] = m3;
}

Matrix2 Matrix2::operator*(const Matrix2& b) const {
    return Matrix2(m[0] * b.m[0] + m[2] * b.m[1], m[1] * b.m[0] + m[3] * b.m[1], m[0] * b.m[2] + m[2] * b.m[3],
                   m[1] * b.m[2] + m[3] * b.m[3]);
}

Matrix2 Matrix2::operator+(const Matrix2& b) const {
    return Matrix2(m[0] + b.m[0], m[1] + b.m[1], m[2] + b.m[2], m[3] + b.m[3]);
}

Matrix2 Matrix2::operator-(const Matrix2& b) const {
    return Matrix2(m[0] - b.m[0], m[1] - b.m[1], m[2] - b.m[2], m[3] - b.m[3]);
}

Matrix2 Matrix2::operator-() const { return Matrix2(-m[0], -m[1], -m[2], -m[3]); }

float Matrix2::Determinant() const { return m[0] * m[3] - m[2] * m[1]; }

Matrix2& Matrix2::Invert() {
    const float d = m[0] * m[3] - m[1] * m[2];
    // A singular matrix becomes the identity, with no other signal to the caller.
    if (oxu::math_detail::IsSingular(d)) {
        Set(1, 0, 0, 1);
        return *this;
    }
    const float k = 1.0f / d;
    // {1, 3, 2, 4} has d = -2 and k = -0.5, giving {-2, 1.5, 1, -0.5}.
    Set(m[3] * k, -m[1] * k, -m[2] * k, m[0] * k);
    return *this;
}

Matrix2& Matrix2::Transpose() {
    SwapFloats(m[1], m[2]);
    return *this;
}

void SwapFloats(float& a, float& b) {
    const float t = a;
    a = b;
    b = t;
}

// Swapping b and c changes nothing, so row or column order both work.
float Determinant2(float a, float b, float c, float d) { return a * d - b * c; }
