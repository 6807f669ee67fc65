// TQuat: quaternion of the row-major math family (see math/TMat4.h): vector part (x, y, z), scalar
// part w. Angles in degrees. Plain value: any thread may use it.
#pragma once

class TMat4;

class TQuat {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // (0, 0, 0, 1).
    TQuat() = default;
    TQuat(const TQuat&) = default;
    TQuat& operator=(const TQuat&) = default;

    // The Hamilton product this q.
    TQuat operator*(const TQuat& q) const;

    // Rotation by degrees about the axis (x, y, z), which is not normalised: only a unit axis gives a
    // unit quaternion. The half angle is (degrees / 180 in float, times pi in double, rounded) * 0.5.
    void FromAxisAngle(const float& axisX, const float& axisY, const float& axisZ, const float& degrees);

    // Writes the rotation matrix of this quaternion, taken as unit length (no division), into *out;
    // a null pointer writes nothing.
    void GetMatrix(TMat4* out) const;
};
