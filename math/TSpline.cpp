/*
 * Evaluates a Catmull-Rom curve through a list of points, with up to two further value channels,
 * and measures, resamples, smooths, loads and saves it. The parameter counts in points: its whole
 * part picks the segment and its fraction the place within it. Evaluate clamps at the ends of an
 * open curve and wraps on a closed one, while EvaluateWrapped wraps in either case. Both go
 * through UsablePointCount, because count is stored apart from the vector's size. Length and
 * Resample build on Evaluate; LoadText and Resample replace the points through Reset and AddPoint.
 */
#include "math/TSpline.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "platform/Paths.h"
#include "platform/TextNumber.h"

namespace {

// The curve runs from i1 at f = 0 to i2 at f = 1; i0 and i3 only shape the tangents.
struct Segment {
    int i0, i1, i2, i3;
    float f;
};

// Catmull-Rom tangents (tension 0.5) in the cubic Hermite form, per component in single precision.
// Each component works out its own tangents and coefficients: dearer than weights shared by all three.
float Hermite(float p0, float p1, float p2, float p3, float f) {
    // At f = 0 the result is p1 and at f = 1 the terms cancel to p2. For 0, 0, 1, 1 at f = 0.5, a
    // is -1 and b is 1.5, giving 0.25 + 0.25 = 0.5.
    const float m1 = (p2 - p0) * 0.5f;
    const float m2 = (p3 - p1) * 0.5f;
    const float a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
    const float b = 3.0f * p2 - 3.0f * p1 - 2.0f * m1 - m2;
    return (a * f + b) * (f * f) + m1 * f + p1;
}

TVector Interpolate(const std::vector<TVector>& v, const Segment& s) {
    // The indices are not checked here; the segment must already fit the size of v.
    const TVector& p0 = v[s.i0];
    const TVector& p1 = v[s.i1];
    const TVector& p2 = v[s.i2];
    const TVector& p3 = v[s.i3];
    return {Hermite(p0.x, p1.x, p2.x, p3.x, s.f), Hermite(p0.y, p1.y, p2.y, p3.y, s.f),
            Hermite(p0.z, p1.z, p2.z, p3.z, s.f)};
}

// trunc(t) modulo n as a valid index; a parameter that is not finite picks segment 0.
int WrapIndex(float truncated, int n) {
    const double tr = static_cast<double>(truncated);
    if (!std::isfinite(tr)) return 0;
    // fmod keeps the sign of its first argument: -1 with n = 5 gives -1, and adding n makes it 4.
    double r = std::fmod(tr, static_cast<double>(n));
    if (r < 0.0) r += n;
    return std::min(static_cast<int>(r), n - 1);
}

// Segment index and fraction by the interior rule, else by wrapping (the parameter shifted by
// n * 10000 in single precision, which sets the fraction's precision outside the interior).
void WrappedSegment(float t, int n, int& i, float& f) {
    if (t > 2.0f && t < static_cast<float>(n - 2)) {
        i = static_cast<int>(t);
        f = t - static_cast<float>(i);
        return;
    }
    // The shift is a multiple of n, so it leaves the wrapped index alone but makes moderately
    // negative parameters positive, where trunc rounds down. With n = 10 and t = -0.25, shifted is
    // 99999.75, which gives index 9 and fraction 0.75. The product is formed in 64 bits because n
    // * 10000 could overflow an int.
    const float shifted = t + static_cast<float>(static_cast<int64_t>(n) * 10000);
    const float truncated = std::trunc(shifted);
    i = WrapIndex(truncated, n);
    f = shifted - truncated;
}

// The four indices of a closed curve. Indices past the end wrap modulo n, which for three or more
// points is exactly the interior/end/start rule and keeps one- and two-point curves in range.
Segment ClosedSegment(int i, float f, int n) {
    // Expects i in 0 to n - 1. With n = 5, i = 4 gives 3, 4, 0, 1 and i = 0 gives 4, 0, 1, 2.
    if (i > 0 && i < n - 2) return {i - 1, i, i + 1, i + 2, f};
    if (i == 0) return {n - 1, 0, 1 % n, 2 % n, f};
    return {i - 1, i, (i + 1) % n, (i + 2) % n, f};
}

}  // namespace

TSpline::TSpline(int channelCount) : channels(channelCount) {}

int TSpline::UsablePointCount() const {
    // The clamp keeps every index below the result valid even when count is negative or larger
    // than the vector.
    return std::clamp(count, 0, static_cast<int>(points.size()));
}

// The two value channels are not extended here; EvaluateWrapped skips a channel that holds fewer
// values than there are usable points.
void TSpline::AddPoint(const TVector& p) {
    points.push_back(p);
    ++count;
}

// closed keeps its value, and channels becomes 3 whatever the constructor was given. LoadText and
// Resample inherit both effects.
void TSpline::Reset() {
    channels = 3;
    count = 0;
    length = 0.0;
    points.clear();
    channel2.clear();
    channel3.clear();
}

void TSpline::Assign(const TSpline& other) {
    // Without this branch Reset would clear the points before they could be copied. In both
    // branches length is 0 until Length runs again.
    if (&other == this) {
        length = 0.0;
        return;
    }
    Reset();
    count = other.count;
    channels = other.channels;
    closed = other.closed;
    points.insert(points.end(), other.points.begin(), other.points.end());
    channel2.insert(channel2.end(), other.channel2.begin(), other.channel2.end());
    channel3.insert(channel3.end(), other.channel3.begin(), other.channel3.end());
}

void TSpline::Evaluate(float t, TVector* out) const {
    const int n = UsablePointCount();
    if (n == 0 || out == nullptr) return;

    if (closed) {
        int i;
        float f;
        WrappedSegment(t, n, i, f);
        *out = Interpolate(points, ClosedSegment(i, f, n));
        return;
    }

    int i;
    float f;
    // In the interior all four neighbours exist, so neither clamping nor wrapping changes an
    // index.
    if (t > 2.0f && t < static_cast<float>(n - 2)) {
        i = static_cast<int>(t);
        f = t - static_cast<float>(i);
    } else {
        const float truncated = std::trunc(t);
        // Clamped in float first, so a parameter that is huge or not a number never overflows the cast.
        if (!(truncated > 0.0f)) {
            i = 0;
        } else if (truncated >= static_cast<float>(n - 1)) {
            i = n - 1;
        } else {
            i = static_cast<int>(truncated);
        }
        f = t - truncated;
        if (t > static_cast<float>(n)) f = 1.0f;
        if (t < 0.0f) f = 0.0f;
    }
    // Repeating an end point stands in for the missing neighbour: t = 0.5 with five points uses
    // indices 0, 0, 1, 2.
    const auto clampIndex = [n](int k) { return std::clamp(k, 0, n - 1); };
    const Segment s{clampIndex(i - 1), clampIndex(i), clampIndex(i + 1), clampIndex(i + 2), f};
    *out = Interpolate(points, s);
    // Beyond the ends the curve stays on its end point instead of extrapolating; these writes
    // replace the interpolated value.
    if (t > static_cast<float>(n)) *out = points[n - 1];
    if (t < 0.0f) *out = points[0];
}

void TSpline::EvaluateWrapped(float t, int channelCount, TVector* position, TVector* value2,
                              TVector* value3) const {
    const int n = UsablePointCount();
    if (n == 0) {
        // An empty curve still writes a fixed value to each output given, whereas Evaluate leaves
        // its output alone.
        const TVector marker(100.0f, 0.0f, 0.0f);
        if (position != nullptr) *position = marker;
        if (value2 != nullptr) *value2 = marker;
        if (value3 != nullptr) *value3 = marker;
        return;
    }
    // With a single point nothing is written and the outputs keep the caller's values; Evaluate
    // would return the point.
    if (n == 1) return;

    int i;
    float f;
    WrappedSegment(t, n, i, f);
    // The neighbours wrap around whatever closed says.
    const Segment s = ClosedSegment(i, f, n);
    const size_t needed = static_cast<size_t>(n);
    if (position != nullptr) *position = Interpolate(points, s);
    // Indices reach n - 1, so a channel is read only when it has at least n values. A channelCount
    // of 2 adds value2, and 3 or more adds value3 as well.
    if (channelCount > 2 && value3 != nullptr && channel3.size() >= needed) *value3 = Interpolate(channel3, s);
    if (channelCount > 1 && value2 != nullptr && channel2.size() >= needed) *value2 = Interpolate(channel2, s);
}

void TSpline::EvaluateAll(float t, TVector* position, TVector* value2, TVector* value3) const {
    EvaluateWrapped(t, channels, position, value2, value3);
}

void TSpline::EvaluatePair(float t, float dt, TVector* first, TVector* second) const {
    // With a channelCount of 1 these are written only when the curve is empty.
    TVector scratch2, scratch3;
    EvaluateWrapped(t, 1, first, &scratch2, &scratch3);
    EvaluateWrapped(t + dt, 1, second, &scratch2, &scratch3);
}

// Adds the straight distances between the curve's points at whole parameters, not the arc length.
// Points (0, 0, 0), (3, 4, 0) and (3, 4, 5) give 0 + 5 + 5 = 10. The chord from the last point
// back to the first is not included. The stored value does not follow later changes to the points,
// so call this again after them.
void TSpline::Length() {
    TVector prev, cur;
    Evaluate(0.0f, &prev);
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        Evaluate(static_cast<float>(i), &cur);
        sum += TVector::Distance(cur, prev);
        prev = cur;
    }
    length = sum;
}

// True when each usable point of this spline lies inside the polygon, seen in x and y with z
// ignored. A line from the point towards +x is tested against each edge, and an odd number of
// crossings means inside. The polygon's edges are the straight lines between its points, the last
// joined to the first.
bool TSpline::IsInside(const TSpline& polygon) const {
    const int n = UsablePointCount();
    const int m = polygon.UsablePointCount();
    if (n == 0 || m < 2) return false;
    for (int p = 0; p < n; ++p) {
        const double px = points[p].x, py = points[p].y;
        int crossings = 0;
        for (int j = 0; j < m; ++j) {
            const TVector& a = polygon.points[j];
            const TVector& b = polygon.points[(j + 1) % m];
            const double ax = a.x, ay = a.y;
            const double dx = static_cast<double>(b.x) - ax, dy = static_cast<double>(b.y) - ay;
            // Edges level in y are skipped, which also keeps the division below away from zero.
            if (!(std::fabs(dy) > 1e-7)) continue;
            const double s = (py - ay) / dy;
            // For the square from (0, 0) to (2, 2) and the point (1, 1), the right edge is met at
            // x = 2 and counts, the left at x = 0 does not: one crossing, inside.
            if (s >= 0.0 && s <= 1.0 && ax + s * dx >= px) ++crossings;
        }
        if (crossings % 2 == 0) return false;
    }
    return true;
}

namespace {

// The numbers of a spline text file as formatted extraction reads them: blanks skipped, then the
// longest number at that place; a float by the text-number rule.
struct SplineText {
    const char* p;
    const char* end;
    const char* start;  // the text's start, for the line of a read

    void SkipBlanks() {
        while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    }
    bool Count(long long& out) {
        SkipBlanks();
        // std::from_chars accepts neither leading blanks nor a plus sign, so both are passed over
        // by hand. It stops at end, so the text needs no terminator.
        const char* first = p < end && *p == '+' ? p + 1 : p;
        const auto result = std::from_chars(first, end, out);
        if (result.ec != std::errc()) return false;
        p = result.ptr;
        return true;
    }
    oxu::TextFloat Float() {
        SkipBlanks();
        const oxu::TextFloat read = oxu::ReadTextFloat(p, end);
        // p moves only after a successful read, so after a failure Line still reports the place of
        // the number that failed.
        if (read.Read()) p = read.end;
        return read;
    }
    int Line() const { return oxu::LineAt(std::string_view(start, static_cast<size_t>(end - start)), p); }
};

}  // namespace

void TSpline::LoadText(std::string path) {
    // Resetting first means that a failure before the points are read leaves an empty spline
    // rather than the old curve.
    Reset();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!oxu::ReadWholeFile(path, bytes, &error)) {
        std::fprintf(stderr, "TSpline: \"%s\" %s\n", path.c_str(), error.c_str());
        return;
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    SplineText in{text, text + bytes.size(), text};
    long long declared = 0;
    if (!in.Count(declared)) {
        std::fprintf(stderr, "TSpline: \"%s\" has no readable point count\n", path.c_str());
        return;
    }
    // The range is checked before reserve, so a wild count in the file cannot ask for a huge
    // allocation.
    if (declared < 0 || declared > kMaxTextPoints) {
        std::fprintf(stderr, "TSpline: \"%s\" declares %lld points (allowed 0 to %d)\n", path.c_str(), declared,
                     kMaxTextPoints);
        return;
    }
    points.reserve(static_cast<size_t>(declared));
    bool failed = false;
    for (long long k = 0; k < declared; ++k) {
        TVector p;
        // Once a read fails, no further component is read and the message appears once, but points
        // are still added up to the declared count. A count of 3 followed by 1 2 3 4 and a word
        // gives (1, 2, 3), (4, 0, 0) and (0, 0, 0).
        for (int c = 0; c < 3 && !failed; ++c) {
            // Blanks are skipped here as well, so that at marks the first character of the number
            // for the message.
            in.SkipBlanks();
            const char* at = in.p;
            const oxu::TextFloat read = in.Float();
            if (read.Read()) {
                p.Component(c) = read.value;
            } else {
                failed = true;
                if (read.Refused()) {
                    std::fprintf(stderr, "TSpline: \"%s\": line %d: %s; point %lld of %lld and the rest read as 0\n",
                                 path.c_str(), in.Line(), oxu::DescribeRefusedNumber(at, read).c_str(), k, declared);
                } else {
                    std::fprintf(stderr, "TSpline: \"%s\" ends or breaks at point %lld of %lld; the rest read as 0\n",
                                 path.c_str(), k, declared);
                }
            }
        }
        AddPoint(p);
    }
}

bool TSpline::SaveText(std::string path) const {
    // Cleared so that the message below cannot report a cause left by an earlier call.
    errno = 0;
    std::ofstream out(oxu::ResolvePath(path), std::ios::out | std::ios::trunc);
    const int n = UsablePointCount();
    if (out) {
        // The layout is the one LoadText reads. The stream's default precision keeps six
        // significant digits, so 1234.5678 is saved as 1234.57.
        out << count << "\n";
        for (int i = 0; i < n; ++i) out << points[i].x << " " << points[i].y << " " << points[i].z << "\n";
        // Buffered data may fail only when it is written out, so the flush must come before the
        // test of the stream.
        out.flush();
    }
    if (!out) {
        std::fprintf(stderr, "TSpline: cannot write \"%s\" (%s)\n", path.c_str(), oxu::ErrorCause(errno).c_str());
        return false;
    }
    return true;
}

void TSpline::SmoothHeights() {
    const size_t size = points.size();
    for (int pass = 0; pass < 10; ++pass) {
        // The first and last heights stay fixed. The pass works in place, so each point uses its
        // left neighbour's new height and its right neighbour's old one. Heights 0, 10, 0 become
        // 0, 8, 0 after one pass and about 0, 1.07, 0 after ten. Writing i + 1 < size avoids an
        // unsigned wrap on an empty list.
        for (size_t i = 1; i + 1 < size; ++i) {
            points[i].y = 0.1f * points[i - 1].y + 0.8f * points[i].y + 0.1f * points[i + 1].y;
        }
    }
}

// Replaces the points with n points spaced evenly by measured length. The table holds the length
// reached at each piece boundary, and each target length is turned back into a curve parameter
// through it.
void TSpline::Resample(int n, int subdivisions) {
    if (points.size() < 4 || subdivisions <= 0) return;
    const int count0 = UsablePointCount();
    if (count0 == 0) return;
    const int64_t pieces = static_cast<int64_t>(subdivisions) * count0;
    // One entry more than there are pieces: entry k is the length at parameter k / subdivisions,
    // starting from 0.
    std::vector<float> table(static_cast<size_t>(pieces) + 1, 0.0f);
    float total = 0.0f;
    if (subdivisions >= 2) {
        const float s = static_cast<float>(subdivisions);
        TVector a, b;
        for (int64_t i = 0; i < pieces; ++i) {
            Evaluate(static_cast<float>(i) / s, &a);
            Evaluate(static_cast<float>(i + 1) / s, &b);
            total += TVector::Distance(a, b);
            table[static_cast<size_t>(i) + 1] = total;
        }
    } else {
        // With one subdivision the point distances are used directly, and the last piece runs back
        // to the first point.
        for (int j = 0; j < count0; ++j) {
            total += TVector::Distance(points[j], points[(j + 1) % count0]);
            table[static_cast<size_t>(j) + 1] = total;
        }
    }

    std::vector<TVector> resampled;
    resampled.reserve(static_cast<size_t>(std::max(n, 0)));
    // The piece index only moves forward, and never past the last piece, so the walk stays inside the
    // table even when the measured length is not a number.
    const int64_t lastPiece = pieces - 1;
    int64_t k = 0;
    for (int j = 0; j < n; ++j) {
        // Dividing by n rather than n - 1 stops one step short of the total: length 10 and n = 5
        // give 0, 2, 4, 6 and 8.
        const float c = (static_cast<float>(j) / static_cast<float>(n)) * total;
        while (k < lastPiece && !(table[k] <= c && table[k + 1] >= c)) ++k;
        // u is the share of piece k already covered; the floor of 0.001 prevents a division by
        // zero where points coincide. For table values 4 and 8 and c = 6 it is 0.5, and with k = 6
        // and four subdivisions the parameter is 6.5 / 4 = 1.625.
        const float u = (c - table[k]) / std::max(0.001f, table[k + 1] - table[k]);
        TVector p;
        Evaluate((static_cast<float>(k) + u) / static_cast<float>(subdivisions), &p);
        resampled.push_back(p);
    }

    // The old points must survive until now because Evaluate reads them for each sample. An n of 0
    // or less leaves the spline empty.
    Reset();
    for (const TVector& p : resampled) AddPoint(p);
}
