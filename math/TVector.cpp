#include "math/TVector.h"

#include <cmath>

namespace {

// The length test is made on the float length widened to double, strictly.
constexpr double kMinLength = 1e-8;

}  // namespace

TVector& TVector::Normalize() {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (static_cast<double>(length) < kMinLength) {
        x = y = z = 0.0f;
        return *this;
    }
    const float k = 1.0f / length;
    x *= k;
    y *= k;
    z *= k;
    return *this;
}

TVector TVector::Unit(const TVector& v) {
    TVector out = v;
    return out.Normalize();
}

float TVector::Length() const { return std::sqrt(x * x + y * y + z * z); }

float TVector::Distance(const TVector& a, const TVector& b) { return (a - b).Length(); }
