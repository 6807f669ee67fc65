// TVec4: four-float vector of the row-major math family (see math/TMat4.h). All operators work
// component by component and return a new vector; division is plain float division with no check.
// Comparisons hold only when they hold for every component pair, and a component that is not a number
// makes any comparison (and ==) false. Plain value: any thread may use it.
#pragma once

#include <cmath>
#include <ostream>

#include "math/TVec3.h"

struct TVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    TVec4() = default;
    TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    TVec4(const TVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    TVec4 operator+(const TVec4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    TVec4 operator-(const TVec4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    TVec4 operator*(const TVec4& b) const { return {x * b.x, y * b.y, z * b.z, w * b.w}; }
    TVec4 operator/(const TVec4& b) const { return {x / b.x, y / b.y, z / b.z, w / b.w}; }
    TVec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    TVec4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    TVec4 operator-() const { return {-x, -y, -z, -w}; }

    bool operator==(const TVec4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const TVec4& b) const { return !(*this == b); }
    bool operator<(const TVec4& b) const { return x < b.x && y < b.y && z < b.z && w < b.w; }
    bool operator<=(const TVec4& b) const { return x <= b.x && y <= b.y && z <= b.z && w <= b.w; }
    bool operator>(const TVec4& b) const { return x > b.x && y > b.y && z > b.z && w > b.w; }
    bool operator>=(const TVec4& b) const { return x >= b.x && y >= b.y && z >= b.z && w >= b.w; }
};

inline TVec4 operator*(float s, const TVec4& v) { return {s * v.x, s * v.y, s * v.z, s * v.w}; }
inline TVec4 operator/(float s, const TVec4& v) { return {s / v.x, s / v.y, s / v.z, s / v.w}; }

// "(x, y, z, w)" in the stream's own float formatting.
inline std::ostream& operator<<(std::ostream& out, const TVec4& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

inline TVec4 Exp(const TVec4& v) { return {std::exp(v.x), std::exp(v.y), std::exp(v.z), std::exp(v.w)}; }
inline TVec4 Pow(const TVec4& v, float p) {
    return {std::pow(v.x, p), std::pow(v.y, p), std::pow(v.z, p), std::pow(v.w, p)};
}
