// TSpline: the system's curve type, a uniform Catmull-Rom curve (tension 0.5) through an ordered list
// of TVector control points, with two optional companion channels interpolated along with the points.
// Used for the camera path, the contour texture, router collections, frame-rate graphs, lidar flights
// and the stroke tools.
//
// The parameter t runs in control-point units: t = k lies on point k, and k <= t < k + 1 is the
// segment from point k to point k + 1. A closed curve wraps from the last point to the first; an open
// one is clamped at its ends. The evaluators, Length, IsInside, SaveText and Resample read `count`, not
// points.size(); code that fills `points` directly keeps `count` in step itself (the evaluators never
// read past points.size() either way). All interpolation is in 32-bit floats.
//
// A plain value type holding its own arrays: CPU only, any thread may use a spline it owns; the const
// operations may run on one spline from several threads at once.
#pragma once

#include <string>
#include <vector>

#include "math/TVector.h"

class TSpline {
public:
    std::vector<TVector> points;
    // One value per control point while `channels` is 2 or more.
    std::vector<TVector> channel2;
    // One value per control point while `channels` is 3.
    std::vector<TVector> channel3;
    // How many of the three arrays EvaluateAll interpolates: 1 points only, 2 with channel2, 3 all.
    int channels = 3;
    bool closed = true;
    int count = 0;
    // Set by Length(); 0 until then.
    double length = 0.0;

    // Empty, 3 channels, closed.
    TSpline() = default;
    // Empty with the given channel count, closed.
    explicit TSpline(int channelCount);

    // Appends p; count += 1. The channel arrays are not touched.
    void AddPoint(const TVector& p);
    void SetClosed(bool isClosed) { closed = isClosed; }
    // channels := 3, count := 0, length := 0, the three arrays emptied; closed unchanged.
    void Reset();
    // Reset, then count, channels and closed from other and all of its arrays appended; length 0.
    void Assign(const TSpline& other);

    // *out := the curve position at t. Parameters outside the interior range wrap on a closed curve
    // (to a precision limited by t + count * 10000 in float) and clamp to the end points on an open
    // one. A closed curve of one or two points wraps its indices; an empty spline leaves *out as it is.
    void Evaluate(float t, TVector* out) const;
    // The position and the channel values in use at t, always by the closed (wrapping) rule. No points:
    // (100, 0, 0) into all three outputs; one point: nothing written. A channel whose array holds fewer
    // values than count, or whose output is null, is skipped.
    void EvaluateAll(float t, TVector* position, TVector* value2, TVector* value3) const;
    // Positions at t and t + dt by the wrapping rule of EvaluateAll, channels not interpolated.
    void EvaluatePair(float t, float dt, TVector* first, TVector* second) const;

    // length := the polyline length through the curve at the integer parameters 0 to count - 1 (a
    // closed curve's closing segment is not included).
    void Length();
    // True when every point of this spline lies inside the closed polygon in the x-y plane (crossing
    // parity of the ray towards +x). False when this has no points or the polygon fewer than 2.
    bool IsInside(const TSpline& polygon) const;

    // Replaces the points with those of a text file: a count, then x y z per point. A file that cannot
    // be opened, an unreadable, negative or oversized count leave the spline empty; a file that ends
    // early, or holds a token that is not a number, gives zeros from there up to the count. Each such
    // problem prints one line naming the file.
    void LoadText(std::string path);
    // Writes count, then the first count points one per line, 6 significant digits. Returns false (and
    // prints one line naming the file) when the file cannot be written.
    bool SaveText(std::string path) const;

    // Ten passes of y_i := 0.1 y_(i-1) + 0.8 y_i + 0.1 y_(i+1) over the inner points, in place.
    void SmoothHeights();
    // Replaces the points with n points at equal arc length along the curve, measured over the
    // parameter range 0 to count with `subdivisions` steps per segment (1: the straight chords between
    // control points, the closing chord included). Fewer than 4 points or subdivisions <= 0: nothing
    // changes; n <= 0: the spline is left empty.
    void Resample(int n, int subdivisions);

    // The most points LoadText accepts.
    static constexpr int kMaxTextPoints = 1 << 20;

private:
    int UsablePointCount() const;
    void EvaluateWrapped(float t, int channelCount, TVector* position, TVector* value2, TVector* value3) const;
};
