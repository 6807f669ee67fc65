// Vector2: two-float vector of the column-major math family (see math/Matrix4.h).
// Plain value: any thread may use it.
#pragma once

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // (0, 0).
    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}

    // Element i in storage order; i must be 0 or 1 (not checked).
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};
