/*
 * Composes quaternions, sets them from an axis and angle, and writes them out as row-major
 * matrices for column vectors.
 */
#include "math/TQuat.h"

#include <cmath>

#include "math/TMat4.h"

TQuat TQuat::operator*(const TQuat& q) const {
    // With unit quaternions the product's rotation applies q first, then this one.
    TQuat r;
    r.w = w * q.w - x * q.x - y * q.y - z * q.z;
    r.x = w * q.x + q.w * x + y * q.z - z * q.y;
    r.y = w * q.y + q.w * y + z * q.x - x * q.z;
    r.z = w * q.z + q.w * z + x * q.y - y * q.x;
    return r;
}

void TQuat::FromAxisAngle(const float& axisX, const float& axisY, const float& axisZ, const float& degrees) {
    // For 90 degrees about z the half angle is 0.7854, so w and z become 0.7071. degrees is read
    // before any field is written, so it may also refer to one.
    const float radians = static_cast<float>(static_cast<double>(degrees / 180.0f) * 3.14159265352);
    const float half = radians * 0.5f;
    const float s = std::sin(half);
    const float ax = axisX, ay = axisY, az = axisZ;  // the axis may be this quaternion's own fields
    w = std::cos(half);
    x = s * ax;
    y = s * ay;
    z = s * az;
}

void TQuat::GetMatrix(TMat4* out) const {
    if (out == nullptr) return;
    float* m = out->m;
    // With z = w = 0.7071, m[0] is 0 and m[1] is -1.
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}
