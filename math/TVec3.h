// TVec3: three-float vector of the row-major math family (see math/TMat4.h). It is not TVector and
// nothing converts between the two. All operators work component by component and return a new
// vector; division is plain float division with no check. Comparisons hold only when they hold for
// every component pair, and a component that is not a number makes any comparison (and ==) false.
// Plain value: any thread may use it.
#pragma once

#include <cmath>
#include <ostream>

struct TVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    TVec3() = default;
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    TVec3 operator+(const TVec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    TVec3 operator-(const TVec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    TVec3 operator*(const TVec3& b) const { return {x * b.x, y * b.y, z * b.z}; }
    TVec3 operator/(const TVec3& b) const { return {x / b.x, y / b.y, z / b.z}; }
    TVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    TVec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    TVec3 operator-() const { return {-x, -y, -z}; }

    bool operator==(const TVec3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const TVec3& b) const { return !(*this == b); }
    bool operator<(const TVec3& b) const { return x < b.x && y < b.y && z < b.z; }
    bool operator<=(const TVec3& b) const { return x <= b.x && y <= b.y && z <= b.z; }
    bool operator>(const TVec3& b) const { return x > b.x && y > b.y && z > b.z; }
    bool operator>=(const TVec3& b) const { return x >= b.x && y >= b.y && z >= b.z; }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // k := 1 / length once, each component times k. No guard: the zero vector gives not-a-number.
    TVec3 Normalized() const {
        const float k = 1.0f / Length();
        return {x * k, y * k, z * k};
    }
    // this x b, right-handed.
    TVec3 Cross(const TVec3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    TVec3 Abs() const { return {std::fabs(x), std::fabs(y), std::fabs(z)}; }
};

inline TVec3 operator*(float s, const TVec3& v) { return {s * v.x, s * v.y, s * v.z}; }
inline TVec3 operator/(float s, const TVec3& v) { return {s / v.x, s / v.y, s / v.z}; }

// "(x, y, z)" in the stream's own float formatting.
inline std::ostream& operator<<(std::ostream& out, const TVec3& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline TVec3 Exp(const TVec3& v) { return {std::exp(v.x), std::exp(v.y), std::exp(v.z)}; }
inline TVec3 Pow(const TVec3& v, float p) { return {std::pow(v.x, p), std::pow(v.y, p), std::pow(v.z, p)}; }
inline bool IsNan(const TVec3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
