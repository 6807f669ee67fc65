// Matrix2: 2x2 float matrix of the column-major math family (see math/Matrix4.h).
//
// Storage is COLUMN-MAJOR: the element in row r, column c is m[2c + r]; vectors are columns
// multiplied on the right. Plain value: any thread may use it.
#pragma once

class Matrix2 {
public:
    float m[4];

    // The identity.
    Matrix2();
    // The floats in storage order.
    Matrix2(float m0, float m1, float m2, float m3);
    void Set(float m0, float m1, float m2, float m3);

    // Element i in storage order; i must lie in 0 to 3 (not checked).
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    Matrix2 operator*(const Matrix2& b) const;
    Matrix2 operator+(const Matrix2& b) const;
    Matrix2 operator-(const Matrix2& b) const;
    Matrix2 operator-() const;

    // m0 m3 - m2 m1.
    float Determinant() const;
    // In place; a determinant of magnitude at most 1e-5 makes the matrix the identity.
    Matrix2& Invert();
    // Elements 1 and 2 exchanged, in place.
    Matrix2& Transpose();
};

// Exchanges the two floats.
void SwapFloats(float& a, float& b);
// a d - b c.
float Determinant2(float a, float b, float c, float d);
