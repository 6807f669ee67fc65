// TVector: the system's working three-component float vector (particle sampling, bounds, cameras,
// splines, the procedural tree, the bake tools).
//
// A plain value of exactly three floats x, y, z; copied freely, also by value into loader threads.
// It is not TVec3 of the row-major family and nothing converts between the two.
// Operations with an output parameter write into it and return it so calls chain. Nothing allocates.
// Pure arithmetic on the caller's values: any thread may use it.
#pragma once

class TVector {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    TVector() = default;
    TVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Index 1 gives y, index 2 gives z, every other index gives x.
    float& Component(int index) { return index == 1 ? y : (index == 2 ? z : x); }
    const float& Component(int index) const { return index == 1 ? y : (index == 2 ? z : x); }

    // out = this + b; out may be this or b.
    TVector& Add(const TVector& b, TVector& out) const {
        out.x = x + b.x;
        out.y = y + b.y;
        out.z = z + b.z;
        return out;
    }
    // out = this - b; out may be this or b.
    TVector& Subtract(const TVector& b, TVector& out) const {
        out.x = x - b.x;
        out.y = y - b.y;
        out.z = z - b.z;
        return out;
    }
    // out = this * s; out may be this.
    TVector& Scale(const float& s, TVector& out) const {
        out.x = x * s;
        out.y = y * s;
        out.z = z * s;
        return out;
    }
    // out = -this, each component's sign flipped.
    TVector& Negate(TVector& out) const {
        out.x = -x;
        out.y = -y;
        out.z = -z;
        return out;
    }
    // this = -this.
    TVector& Negate() { return Negate(*this); }

    // out = this x b (right-handed). The components are formed before any is written, so out may
    // also be this or b.
    TVector& Cross(const TVector& b, TVector& out) const {
        const float cx = y * b.z - z * b.y;
        const float cy = z * b.x - x * b.z;
        const float cz = x * b.y - y * b.x;
        out.x = cx;
        out.y = cy;
        out.z = cz;
        return out;
    }
    TVector Cross(const TVector& b) const {
        TVector out;
        return Cross(b, out);
    }

    // In place: a length below 1e-8 gives (0, 0, 0), otherwise each component times 1 / length.
    TVector& Normalize();
    // A normalised copy of v, by the same rule.
    static TVector Unit(const TVector& v);

    static float Dot(const TVector& a, const TVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    float Length() const;
    static float Distance(const TVector& a, const TVector& b);

    TVector operator+(const TVector& b) const {
        TVector out;
        return Add(b, out);
    }
    TVector operator-(const TVector& b) const {
        TVector out;
        return Subtract(b, out);
    }
    TVector operator-() const {
        TVector out;
        return Negate(out);
    }
    TVector operator*(float s) const {
        TVector out;
        return Scale(s, out);
    }
    TVector& operator+=(const TVector& b) { return Add(b, *this); }
    TVector& operator*=(float s) { return Scale(s, *this); }
};

static_assert(sizeof(TVector) == 3 * sizeof(float), "TVector is exactly three floats");
