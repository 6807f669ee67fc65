// Vector3: three-float vector of the column-major math family (see math/Matrix4.h). It is neither
// TVector nor TVec3; nothing converts between them. Operators return new vectors; comparisons hold
// only when they hold for every component pair. Plain value: any thread may use it.
#pragma once

#include <cmath>

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    void SetZero() { x = y = z = 0.0f; }

    // Element i in storage order; i must lie in 0 to 2 (not checked).
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector3& b) const { return x == b.x && y == b.y && z == b.z; }

    Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3 operator*(const Vector3& b) const { return {x * b.x, y * b.y, z * b.z}; }
    Vector3 operator/(const Vector3& b) const { return {x / b.x, y / b.y, z / b.z}; }
    Vector3 operator+(float s) const { return {x + s, y + s, z + s}; }
    Vector3 operator-(float s) const { return {x - s, y - s, z - s}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3 operator-() const { return {-x, -y, -z}; }

    bool operator<(const Vector3& b) const { return x < b.x && y < b.y && z < b.z; }
    bool operator<=(const Vector3& b) const { return x <= b.x && y <= b.y && z <= b.z; }
    bool operator>(const Vector3& b) const { return x > b.x && y > b.y && z > b.z; }
    bool operator>=(const Vector3& b) const { return x >= b.x && y >= b.y && z >= b.z; }

    // Makes every negative component of this vector positive, then returns a copy.
    Vector3 Abs() {
        if (x < 0.0f) x = -x;
        if (y < 0.0f) y = -y;
        if (z < 0.0f) z = -z;
        return *this;
    }
    // this x b, right-handed.
    Vector3 Cross(const Vector3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    float Dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};
