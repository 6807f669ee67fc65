// Shared internals of the two matrix families: the singular-determinant rule of the column-major
// family, the 3x3 inverse shared by Matrix3::Invert and Matrix4::InvertAffine, and the straight-line
// 4x4 adjugate used by TMat4::Invert and Matrix4::InvertGeneral. Inline so the callers keep them in
// registers.
// Not part of the public interface. Pure functions: any thread may use them.
#pragma once

#include <cmath>

namespace oxu::math_detail {

// The column-major family's singular rule: |d| at most 1e-5 (a float constant, equality included).
// A determinant that is not a number is not singular.
inline bool IsSingular(float d) { return std::fabs(d) <= 1e-5f; }

// Determinant of a column-major 3x3 (element 3c + r) by expansion along column 0.
inline float Determinant3(const float* m) {
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[6] * m[5]) +
           m[2] * (m[3] * m[7] - m[6] * m[4]);
}

// The adjugate of a column-major 3x3: new element (r, c) is the cofactor of element (c, r).
inline void Adjugate3(const float* m, float* adj) {
    adj[0] = m[4] * m[8] - m[7] * m[5];
    adj[1] = m[7] * m[2] - m[1] * m[8];
    adj[2] = m[1] * m[5] - m[4] * m[2];
    adj[3] = m[6] * m[5] - m[3] * m[8];
    adj[4] = m[0] * m[8] - m[6] * m[2];
    adj[5] = m[3] * m[2] - m[0] * m[5];
    adj[6] = m[3] * m[7] - m[6] * m[4];
    adj[7] = m[6] * m[1] - m[0] * m[7];
    adj[8] = m[0] * m[4] - m[3] * m[1];
}

// In-place inverse of a column-major 3x3 under the singular rule (the identity when singular).
inline void Invert3(float* m) {
    const float d = Determinant3(m);
    if (IsSingular(d)) {
        for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
        return;
    }
    float adj[9];
    Adjugate3(m, adj);
    const float k = 1.0f / d;
    for (int i = 0; i < 9; ++i) m[i] = adj[i] * k;
}

// Writes the adjugate of the 4x4 array m read as row-major (element 4r + c) into adj and returns the
// determinant m0 adj0 + m1 adj4 + m2 adj8 + m3 adj12. Transposition commutes with the adjugate, so
// the same code serves a column-major array and yields the column-major adjugate. The cofactors are
// formed from the six 2x2 determinants of rows 0-1 (s) and rows 2-3 (t). Every element is written as
// (P Q - R S) + T U with the cofactor's signs folded into P, R and T (negation is exact, so each
// element rounds exactly as its signed three-term expansion); the sixteen lanes then run as one
// vector loop.
inline float Adjugate4(const float* m, float* adj) {
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    const float m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7];
    const float m8 = m[8], m9 = m[9], m10 = m[10], m11 = m[11];
    const float m12 = m[12], m13 = m[13], m14 = m[14], m15 = m[15];

    const float s0 = m0 * m5 - m1 * m4;
    const float s1 = m0 * m6 - m2 * m4;
    const float s2 = m0 * m7 - m3 * m4;
    const float s3 = m1 * m6 - m2 * m5;
    const float s4 = m1 * m7 - m3 * m5;
    const float s5 = m2 * m7 - m3 * m6;

    const float t0 = m8 * m13 - m9 * m12;
    const float t1 = m8 * m14 - m10 * m12;
    const float t2 = m8 * m15 - m11 * m12;
    const float t3 = m9 * m14 - m10 * m13;
    const float t4 = m9 * m15 - m11 * m13;
    const float t5 = m10 * m15 - m11 * m14;

    // Lane i: adj[i] = (P[i] Q[i] - R[i] S[i]) + T[i] U[i]; for example adj4 = -m4 t5 + m6 t2 - m7 t1.
    const float P[16] = {m5, -m1, m13, -m9, -m4, m0, -m12, m8, m4, -m0, m12, -m8, -m4, m0, -m12, m8};
    const float Q[16] = {t5, t5, s5, s5, t5, t5, s5, s5, t4, t4, s4, s4, t3, t3, s3, s3};
    const float R[16] = {m6, -m2, m14, -m10, -m6, m2, -m14, m10, m5, -m1, m13, -m9, -m5, m1, -m13, m9};
    const float S[16] = {t4, t4, s4, s4, t2, t2, s2, s2, t2, t2, s2, s2, t1, t1, s1, s1};
    const float T[16] = {m7, -m3, m15, -m11, -m7, m3, -m15, m11, m7, -m3, m15, -m11, -m6, m2, -m14, m10};
    const float U[16] = {t3, t3, s3, s3, t1, t1, s1, s1, t0, t0, s0, s0, t0, t0, s0, s0};
    for (int i = 0; i < 16; ++i) adj[i] = (P[i] * Q[i] - R[i] * S[i]) + T[i] * U[i];

    return m0 * adj[0] + m1 * adj[4] + m2 * adj[8] + m3 * adj[12];
}

}  // namespace oxu::math_detail
