// TVec2: two-float vector of the row-major math family (TVec2, TVec3, TVec4, TMat4, TQuat; see
// math/TMat4.h). All operators work component by component and return a new vector; division is plain
// float division with no check. Comparisons hold only when they hold for every component pair, so a
// pair can satisfy neither a < b nor a >= b, and a component that is not a number makes any comparison
// (and ==) false. Plain value: any thread may use it.
#pragma once

#include <cmath>
#include <ostream>

struct TVec2 {
    float x = 0.0f;
    float y = 0.0f;

    TVec2() = default;
    TVec2(float x_, float y_) : x(x_), y(y_) {}

    TVec2 operator+(const TVec2& b) const { return {x + b.x, y + b.y}; }
    TVec2 operator-(const TVec2& b) const { return {x - b.x, y - b.y}; }
    TVec2 operator*(const TVec2& b) const { return {x * b.x, y * b.y}; }
    TVec2 operator/(const TVec2& b) const { return {x / b.x, y / b.y}; }
    TVec2 operator*(float s) const { return {x * s, y * s}; }
    TVec2 operator/(float s) const { return {x / s, y / s}; }
    TVec2 operator-() const { return {-x, -y}; }

    bool operator==(const TVec2& b) const { return x == b.x && y == b.y; }
    bool operator!=(const TVec2& b) const { return !(*this == b); }
    bool operator<(const TVec2& b) const { return x < b.x && y < b.y; }
    bool operator<=(const TVec2& b) const { return x <= b.x && y <= b.y; }
    bool operator>(const TVec2& b) const { return x > b.x && y > b.y; }
    bool operator>=(const TVec2& b) const { return x >= b.x && y >= b.y; }
};

inline TVec2 operator*(float s, const TVec2& v) { return {s * v.x, s * v.y}; }
inline TVec2 operator/(float s, const TVec2& v) { return {s / v.x, s / v.y}; }

// "(x, y)" in the stream's own float formatting.
inline std::ostream& operator<<(std::ostream& out, const TVec2& v) {
    return out << "(" << v.x << ", " << v.y << ")";
}

inline TVec2 Exp(const TVec2& v) { return {std::exp(v.x), std::exp(v.y)}; }
inline TVec2 Pow(const TVec2& v, float p) { return {std::pow(v.x, p), std::pow(v.y, p)}; }
inline bool IsNan(const TVec2& v) { return std::isnan(v.x) || std::isnan(v.y); }
