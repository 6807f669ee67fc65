// TMatrix: a 4x4 float matrix that works with TVector, above all to turn three rotation angles (in
// radians) into a rotation and apply it to vectors.
//
// Storage is ROW-MAJOR: the element in row r, column c is m[4r + c]. A TVector is a column vector
// multiplied on the right (v' = M v). The upper-left 3x3 (0 1 2 / 4 5 6 / 8 9 10) is the linear part,
// elements 3, 7 and 11 the translation; the bottom row (12 to 15) is read only by the whole-matrix
// operations (Add, Scale, Multiply, the transposes). Several operations touch the upper 3x3 only and
// leave the other seven elements as they were.
// Operations with an output parameter write into it and return it. Plain value, no shared state:
// any thread may use it.
#pragma once

#include "math/TVector.h"

class TMatrix {
public:
    float m[16];

    // The identity.
    TMatrix();
    // Elements 0 to 15 in argument order, so the arguments run row by row.
    TMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
            float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    // All 16 elements set to the identity.
    TMatrix& Identity();

    // Element 4 row + column; row and column must lie in 0 to 3.
    float& Element(int row, int column);
    const float& Element(int row, int column) const;

    // Upper 3x3 := Rx(a) Ry(b) Rz(c), angles in radians: applied to a vector, the rotation by c about z
    // acts first, then b about y, then a about x. The other seven elements are unchanged.
    TMatrix& SetRotation(float a, float b, float c);

    // Upper 3x3 times v; out may be v.
    TVector RotateVector(const TVector& v) const;
    TVector& RotateVector(const TVector& v, TVector& out) const;

    // Upper 3x3 times p plus (m3, m7, m11); out may be p. Elements 12 to 15 are not read.
    TVector& TransformPoint(const TVector& p, TVector& out) const;

    // out = this + b over all 16 elements; out may be this or b.
    TMatrix& Add(const TMatrix& b, TMatrix& out) const;
    // out = this * s over all 16 elements; out may be this.
    TMatrix& Scale(const float& s, TMatrix& out) const;
    // out = this b, each element summed over k = 0..3 in that order. The product is formed before out
    // is written, so out may also be this or b.
    TMatrix& Multiply(const TMatrix& b, TMatrix& out) const;
    // Upper 3x3 of out = this - b; the other seven elements of out unchanged.
    TMatrix& Subtract3(const TMatrix& b, TMatrix& out) const;

    // Determinant of the upper 3x3.
    float Determinant3() const;
    // Inverse of the upper 3x3: the full identity when |det| < 1e-8, otherwise the adjugate times
    // 1 / det in the upper 3x3 and the identity's values in the other seven elements (so the inverse of
    // a pure rotation is a complete 4x4 rotation).
    TMatrix Inverse3() const;

    // In place over all 16 elements.
    TMatrix& Transpose();
    // The transpose of the 16 elements written into a block owned by the calling thread; the matrix is
    // unchanged. The block stays valid until the same thread's next TransposedCopy call, so copy it
    // (or hand it to GL) before calling again.
    const float* TransposedCopy() const;
};

static_assert(sizeof(TMatrix) == 16 * sizeof(float), "TMatrix is exactly 16 floats");
