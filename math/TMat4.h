// TMat4: the 4x4 matrix of the row-major math family, the transform library of everything drawn with
// programs (scene model, light and shader matrices, mesh group transforms, stroke-text placement).
// Including this header gives the whole family: TVec2, TVec3, TVec4, TQuat and TMat4.
//
// Storage is ROW-MAJOR: the element in row r, column c is m[4r + c]. Vectors are columns multiplied on
// the right (v' = M v); an affine transform keeps its translation in m[3], m[7], m[11] and the bottom
// row at (0, 0, 0, 1). Angles are in DEGREES. A TMat4 goes to a GL program as its 16 floats
// untransposed, so the program receives the transpose (translation in its bottom row) and applies it
// as vector times matrix. operator* multiplies the stored arrays as row-major matrices: given two
// arrays in OpenGL's column order, the stored result read in OpenGL's order is their product in the
// opposite order. Independent of TVector and of the column-major Matrix4 family.
// Plain value, no shared state: any thread may use it.
#pragma once

#include "math/TQuat.h"
#include "math/TVec2.h"
#include "math/TVec3.h"
#include "math/TVec4.h"

class TMat4 {
public:
    float m[16];

    // The identity.
    TMat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Elements 0 to 15 in argument order (row by row).
    TMat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
          float m9, float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

    // General inverse by the adjugate. A determinant of exactly 0 returns false and leaves out
    // untouched; a determinant that is not a number does not count as 0. out may be this.
    bool Invert(TMat4& out) const;
    // Inverse of a rotation plus translation with bottom row (0, 0, 0, 1): the rotation transposed and
    // the translation -(R^T t). For other matrices it is no inverse.
    TMat4 InverseRigid() const;
    // A transposed copy.
    TMat4 Transpose() const;

    static TMat4 Translate(const TVec3& t);
    // diag(s.x, s.y, s.z, 1).
    static TMat4 Scale(const TVec3& s);
    // Right-handed rotation by degrees about the axis, which is used without normalising.
    static TMat4 Rotate(const TVec3& axis, float degrees);
    // Rz(z) Ry(y) Rx(x) of the degrees in v: about x first, then y, then z.
    static TMat4 FromEulerZYX(const TVec3& degrees);
    // Ry(y) Rz(-z) Rx(-x) of the degrees in v.
    static TMat4 FromEulerAlt(const TVec3& degrees);
    // Columns right, up, forward and position. A direction that is zero or parallel to up gives
    // elements that are not numbers.
    static TMat4 Frame(const TVec3& position, const TVec3& direction, const TVec3& up);
    static TMat4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    // Vertical field of view in degrees.
    static TMat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
    // Rotation of q divided by its squared norm, so any non-zero length gives a pure rotation.
    static TMat4 FromQuat(const TQuat& q);
};

// out(r, c) = a(r, 0) b(0, c) + a(r, 1) b(1, c) + a(r, 2) b(2, c) + a(r, 3) b(3, c), in that order.
// Inline: it runs in per-object and per-frame loops.
inline TMat4 operator*(const TMat4& a, const TMat4& b) {
    // Row r of the product is the sum over k of a(r, k) times row k of b; written per row so the four
    // columns are formed side by side, each summed over k = 0..3 in order. The product goes to a
    // plain array first, so the result is never built as an identity only to be overwritten.
    const float* A = a.m;
    const float* B = b.m;
    float o[16];
    for (int r = 0; r < 4; ++r) {
        const float a0 = A[4 * r], a1 = A[4 * r + 1], a2 = A[4 * r + 2], a3 = A[4 * r + 3];
        for (int c = 0; c < 4; ++c) o[4 * r + c] = a0 * B[c] + a1 * B[4 + c] + a2 * B[8 + c] + a3 * B[12 + c];
    }
    return TMat4(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13], o[14], o[15]);
}

// p as a point: upper 3x4 times (p, 1); the bottom row is not read and nothing is divided by w.
TVec3 operator*(const TMat4& m, const TVec3& p);
// All four rows times v.
TVec4 operator*(const TMat4& m, const TVec4& v);
// False as soon as some element pair differs by more than 1e-6 (magnitude compared in double).
bool operator==(const TMat4& a, const TMat4& b);

static_assert(sizeof(TMat4) == 16 * sizeof(float), "TMat4 is exactly 16 floats");
