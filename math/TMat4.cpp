/*
 * Builds row-major matrices for rotation, placement and projection, and applies, compares and
 * inverts them. The rotation builders work out nine elements and pass them to Rotation3, which
 * adds a zero translation and the affine bottom row; the two Euler builders also share
 * EulerSinCos. The TVec3 product skips the bottom row, so a Perspective matrix needs the TVec4
 * product and a later division by w.
 */
#include "math/TMat4.h"

#include <cmath>

#include "math/MatrixDetail.h"

namespace {

// Each operation converts degrees with its own constant, as the callers' figures were made with them.
constexpr float kRotateDegToRad = 0.017453292f;
constexpr float kPerspectiveHalfDegToRad = 0.008726646f;
constexpr float kEulerPi = 3.1415927f;

// Absolute, not relative: neighbouring floats from 16 upwards are already about 1.9e-6 apart, so
// elements that large match only when equal.
constexpr double kEqualTolerance = 1e-6;

TMat4 Rotation3(float r00, float r01, float r02, float r10, float r11, float r12, float r20, float r21,
                float r22) {
    return TMat4(r00, r01, r02, 0.0f, r10, r11, r12, 0.0f, r20, r21, r22, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Cosine and sine of each Euler angle (degrees), in the order cx, sx, cy, sy, cz, sz.
struct AngleSinCos {
    float cx, sx, cy, sy, cz, sz;
};

// The result is filled by position and unpacked by position in both Euler builders, so the field
// order must change everywhere at once.
AngleSinCos EulerSinCos(const TVec3& degrees) {
    const float x = degrees.x * kEulerPi / 180.0f;
    const float y = degrees.y * kEulerPi / 180.0f;
    const float z = degrees.z * kEulerPi / 180.0f;
    return {std::cos(x), std::sin(x), std::cos(y), std::sin(y), std::cos(z), std::sin(z)};
}

}  // namespace

TVec3 operator*(const TMat4& M, const TVec3& p) {
    const float* m = M.m;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

TVec4 operator*(const TMat4& M, const TVec4& v) {
    const float* m = M.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
            m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
}

bool operator==(const TMat4& a, const TMat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(static_cast<double>(a.m[i] - b.m[i])) > kEqualTolerance) return false;
    }
    return true;
}

bool TMat4::Invert(TMat4& out) const {
    // A local array holds the adjugate until m has been read, which is what lets out be this
    // matrix.
    float adjugate[16];
    const float det = oxu::math_detail::Adjugate4(m, adjugate);
    if (det == 0.0f) return false;
    const float k = 1.0f / det;
    for (int i = 0; i < 16; ++i) out.m[i] = adjugate[i] * k;
    return true;
}

TMat4 TMat4::InverseRigid() const {
    // The product's fourth column becomes R^T(-t). For 90 degrees about z and t = (1, 0, 0) that
    // is (0, 1, 0), the point this matrix sends to the origin.
    TMat4 R(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14], 0.0f, 0.0f, 0.0f,
            m[15]);
    TMat4 T;
    T.m[3] = -m[3];
    T.m[7] = -m[7];
    T.m[11] = -m[11];
    return R * T;
}

TMat4 TMat4::Transpose() const {
    return TMat4(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14], m[3], m[7],
                 m[11], m[15]);
}

TMat4 TMat4::Translate(const TVec3& t) {
    TMat4 out;
    out.m[3] = t.x;
    out.m[7] = t.y;
    out.m[11] = t.z;
    return out;
}

TMat4 TMat4::Scale(const TVec3& s) {
    return TMat4(s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1);
}

TMat4 TMat4::Rotate(const TVec3& axis, float degrees) {
    const float a = degrees * kRotateDegToRad;
    const float s = std::sin(a), c = std::cos(a), k = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // Rodrigues' formula. For axis (0, 0, 1) and 90 degrees, k is 1 and the first two rows are (0,
    // -1, 0) and (1, 0, 0), so +x turns to +y.
    return Rotation3(x * x * k + c, x * y * k - z * s, x * z * k + y * s,  //
                     x * y * k + z * s, y * y * k + c, y * z * k - x * s,  //
                     x * z * k - y * s, y * z * k + x * s, z * z * k + c);
}

TMat4 TMat4::FromEulerZYX(const TVec3& degrees) {
    const auto [cx, sx, cy, sy, cz, sz] = EulerSinCos(degrees);
    return Rotation3(cz * cy, sy * sx * cz - sz * cx, sy * cx * cz + sz * sx,  //
                     sz * cy, sy * sx * sz + cz * cx, sy * cx * sz - sx * cz,  //
                     -sy, sx * cy, cy * cx);
}

TMat4 TMat4::FromEulerAlt(const TVec3& degrees) {
    // Here x and z turn the opposite way from FromEulerZYX: z = 90 alone sends +x to -y, there to
    // +y.
    const auto [cx, sx, cy, sy, cz, sz] = EulerSinCos(degrees);
    return Rotation3(cz * cy, cy * cx * sz - sy * sx, sx * cy * sz + sy * cx,  //
                     -sz, cz * cx, sx * cz,                                     //
                     -sy * cz, -sx * cy - sy * cx * sz, cy * cx - sy * sx * sz);
}

TMat4 TMat4::Frame(const TVec3& position, const TVec3& direction, const TVec3& up) {
    const TVec3 f = direction.Normalized();
    // up need not be perpendicular to direction, because u is rebuilt from r and f.
    const TVec3 r = f.Cross(up).Normalized();
    const TVec3 u = r.Cross(f).Normalized();
    return TMat4(r.x, u.x, f.x, position.x, r.y, u.y, f.y, position.y, r.z, u.z, f.z, position.z, 0, 0, 0, 1);
}

TMat4 TMat4::Ortho(float l, float r, float b, float t, float n, float f) {
    // Each axis is scaled and shifted onto -1 to 1, so the two bounds of a pair must differ. With
    // l = 0 and r = 800, m[0] is 0.0025 and m[3] is -1, which takes x = 800 to 1.
    TMat4 out(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    out.m[0] = static_cast<float>(2.0 / static_cast<double>(r - l));
    out.m[5] = static_cast<float>(2.0 / static_cast<double>(t - b));
    out.m[10] = static_cast<float>(-2.0 / static_cast<double>(f - n));
    out.m[3] = -(l + r) / (r - l);
    out.m[7] = -(b + t) / (t - b);
    out.m[11] = -(n + f) / (f - n);
    return out;
}

TMat4 TMat4::Perspective(float fovDegrees, float aspect, float n, float f) {
    const float e = std::tan(fovDegrees * kPerspectiveHalfDegToRad);
    // The -1 in m[14] makes the resulting w equal to -z. With n = 1 and f = 3, m[10] is -2 and
    // m[11] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    TMat4 out(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    out.m[0] = (1.0f / e) / aspect;
    out.m[5] = 1.0f / e;
    out.m[10] = -(n + f) / (f - n);
    out.m[11] = -(2.0f * f * n) / (f - n);
    out.m[14] = -1.0f;
    return out;
}

TMat4 TMat4::FromQuat(const TQuat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // q = (0, 0, 2, 2) gives k = 1/8, m[0] = 0 and m[1] = -1, a quarter turn about z.
    const float k = 1.0f / (x * x + y * y + z * z + w * w);
    return Rotation3((x * x - y * y - z * z + w * w) * k, 2.0f * (x * y - z * w) * k, 2.0f * (x * z + y * w) * k,
                     2.0f * (x * y + z * w) * k, (y * y - x * x - z * z + w * w) * k, 2.0f * (y * z - x * w) * k,
                     2.0f * (x * z - y * w) * k, 2.0f * (y * z + x * w) * k, (z * z - x * x - y * y + w * w) * k);
}
