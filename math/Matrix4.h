// Matrix4: the 4x4 float matrix of the column-major math family, used by the character-animation
// object model and the VR eye, pose and projection matrices. Including this header gives the whole
// family: Matrix2, Matrix3, Matrix4, Vector2, Vector3, Vector4 and the surface-normal functions.
//
// Storage is COLUMN-MAJOR, OpenGL's own order: the element in row r, column c is m[4c + r]. Vectors
// are columns multiplied on the right (v' = M v); column 3 (m[12], m[13], m[14]) holds the translation
// and row 3 (m[3], m[7], m[11], m[15]) is (0, 0, 0, 1) for an affine transform. It goes to the GL
// matrix stack or to a program in storage order, untransposed. Angles are DEGREES (whole degrees for
// the local RotateX/Y/Z, float degrees for the RotateWorld family) or, in the float RotateX/Y/Z
// overloads, RADIANS. The singular rule of the inverses: a determinant of magnitude at most 1e-5 gives
// the identity. Independent of TMat4 and TVector. Plain value: any thread may use it.
#pragma once

#include <ostream>

#include "math/Matrix2.h"
#include "math/Matrix3.h"
#include "math/Normals.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

class Matrix4 {
public:
    float m[16];

    // The identity.
    Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // The floats in storage order.
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
            float m9, float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}
    void Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
             float m9, float m10, float m11, float m12, float m13, float m14, float m15);
    void Identity();
    void SetZero();

    // Element i in storage order; i must lie in 0 to 15 (not checked).
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    Matrix4(const Matrix4&) = default;
    Matrix4& operator=(const Matrix4& b) = default;
    // Every element pair exactly equal.
    bool operator==(const Matrix4& b) const;

    Matrix4 operator+(const Matrix4& b) const;
    // A copy with b added to the upper-left 3x3.
    Matrix4 operator+(const Matrix3& b) const;
    // A copy with v added to the translation (elements 12, 13, 14).
    Matrix4 operator+(const Vector3& v) const;
    Matrix4 operator-(const Matrix4& b) const;
    // this b: element 4c + r is the sum over k of this(r, k) b(k, c), k = 0..3 in order.
    Matrix4 operator*(const Matrix4& b) const;
    // The upper-left 3x3 of this, times b.
    Matrix3 operator*(const Matrix3& b) const;
    Matrix4 operator*(float s) const;
    Vector4 operator*(const Vector4& v) const;
    Matrix4 operator/(float s) const;

    // Upper 3x4 times (p, 1); row 3 is not read.
    Vector3 TransformPoint(const Vector3& p) const;

    // Expansion along column 0 with the 3x3 minors of elements 0 to 3.
    float Determinant() const;
    // Determinant of nine floats taken as a 3x3 row by row.
    static float Cofactor(float f0, float f1, float f2, float f3, float f4, float f5, float f6, float f7,
                          float f8);

    // InvertAffine when m3, m7, m11 are exactly 0 and m15 exactly 1, otherwise InvertGeneral.
    Matrix4& Invert();
    // Upper 3x3 inverted with Matrix3::Invert (a singular one becomes the identity); translation
    // becomes -(R' t); row 3 unchanged.
    Matrix4& InvertAffine();
    // For a rotation plus translation: the 3x3 transposed, translation -(R^T t); row 3 unchanged.
    Matrix4& InvertRigid();
    // The adjugate over the determinant; a singular matrix becomes the identity.
    Matrix4& InvertGeneral();
    // By 2x2 blocks through the Schur complement; a singular top-left block is replaced by the
    // identity (the result is then no inverse) and a singular complement makes the matrix the identity.
    Matrix4& InvertBlocks();

    // In place, all 16 elements.
    Matrix4& Transpose();
    // A copy whose upper-left 3x3 is transposed; column 3 and row 3 unchanged.
    Matrix4 TransposedRotation() const;

    // this := R this, R the right-handed rotation by float degrees (times 0.017453294) about the axis,
    // used without normalising; the translation column turns too, row 3 is unchanged.
    Matrix4& RotateWorld(float degrees, float x, float y, float z);
    Matrix4& RotateWorld(float degrees, const Vector3& axis);
    Matrix4& RotateWorldX(float degrees);
    Matrix4& RotateWorldY(float degrees);
    Matrix4& RotateWorldZ(float degrees);
    // this := diag(x, y, z, 1) this.
    Matrix4& ScaleWorld(float s);
    Matrix4& ScaleWorld(float x, float y, float z);
    // this := T this: in each column, rows 0 to 2 gain (x, y, z) times that column's row-3 element.
    Matrix4& TranslateWorld(float x, float y, float z);
    Matrix4& TranslateWorld(const Vector3& t);

    // Local translation: elements 12 to 14 gain x col0 + y col1 + z col2 (this T for an affine matrix).
    void Translate(float x, float y, float z);
    // Only the diagonal: m0 *= x, m5 *= y, m10 *= z.
    void Scale(float x, float y, float z);
    // Columns 0, 1, 2 of the upper-left 3x3 := a, b, c.
    void SetAxes(const Vector3& a, const Vector3& b, const Vector3& c);
    // this := this B, B the upper-left 3x3 of b completed with 0 and m15 = 1; column 3 unchanged.
    void MultiplyRotation(const Matrix4& b);
    // this := this R, R the rotation by -angle about the axis; elements 12, 13, 14 keep their values.
    // Whole degrees are converted in double precision; the float overloads take radians.
    void RotateX(int degrees);
    void RotateY(int degrees);
    void RotateZ(int degrees);
    void RotateX(float radians);
    void RotateY(float radians);
    void RotateZ(float radians);
    // this := this times the zero matrix: every element 0, or not a number where its row held an
    // infinity or a value that is not a number.
    void MultiplyByZero();
    // Z := Y x X, X' := Z x Y, columns 0 to 2 := X', Y, Z each over its own length (no guard).
    void Orthonormalize();

    // Writes rows 0 to 2 to the console, tab-separated, then an empty line; returns std::cout.
    std::ostream& Print() const;
};

static_assert(sizeof(Matrix4) == 16 * sizeof(float), "Matrix4 is exactly 16 floats");

// Inline: it runs in per-object and per-frame loops.
inline Matrix4 Matrix4::operator*(const Matrix4& b) const {
    // Column c of the product is the sum over k of column k of this times b(k, c); the four rows are
    // formed side by side, each summed over k = 0..3 in order. The product goes to a plain array
    // first, so the result is never built as an identity only to be overwritten.
    float r[16];
    for (int c = 0; c < 4; ++c) {
        const float b0 = b.m[4 * c], b1 = b.m[4 * c + 1], b2 = b.m[4 * c + 2], b3 = b.m[4 * c + 3];
        for (int row = 0; row < 4; ++row) {
            r[4 * c + row] = m[row] * b0 + m[4 + row] * b1 + m[8 + row] * b2 + m[12 + row] * b3;
        }
    }
    return Matrix4(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14],
                   r[15]);
}

