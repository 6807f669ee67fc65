// Matrix3: 3x3 float matrix of the column-major math family (see math/Matrix4.h).
//
// Storage is COLUMN-MAJOR, as OpenGL's: the element in row r, column c is m[3c + r]; vectors are
// columns multiplied on the right (v' = M v). Rotations take whole degrees. Plain value: any thread may
// use it.
#pragma once

#include "math/Vector3.h"

class Matrix4;

class Matrix3 {
public:
    float m[9];

    // The identity.
    Matrix3();
    // The floats in storage order.
    Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    // All elements 0.
    static Matrix3 Zero();

    void Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    void Identity();
    void SetZero();

    // Element i in storage order; i must lie in 0 to 8 (not checked).
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    Matrix3& operator=(const Matrix3& b) = default;
    Matrix3(const Matrix3& b) = default;
    // Every element pair exactly equal.
    bool operator==(const Matrix3& b) const;

    Matrix3 operator+(const Matrix3& b) const;
    Matrix3 operator-(const Matrix3& b) const;
    Matrix3 operator*(const Matrix3& b) const;
    // This times the upper-left 3x3 of b.
    Matrix3 operator*(const Matrix4& b) const;
    Matrix3 operator*(float s) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix3 operator/(float s) const;

    // Expansion along column 0.
    float Determinant() const;
    // In place; a determinant of magnitude at most 1e-5 makes the matrix the identity.
    Matrix3& Invert();
    // The adjugate divided by the determinant, with no singular test (a zero determinant gives
    // infinities or values that are not numbers).
    Matrix3 Inverse() const;
    Matrix3& Transpose();
    Matrix3 Transposed() const;

    // this := this R, R the rotation by -degrees about the axis (the transposed right-handed rotation);
    // the angle is converted in double precision.
    void RotateX(int degrees);
    void RotateY(int degrees);
    void RotateZ(int degrees);

    // The matrix whose product with w is v x w.
    static Matrix3 CrossMatrix(const Vector3& v);
};
