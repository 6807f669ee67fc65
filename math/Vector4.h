// Vector4: four-float vector of the column-major math family (see math/Matrix4.h).
// Plain value: any thread may use it.
#pragma once

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Element i in storage order; i must lie in 0 to 3 (not checked).
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};
