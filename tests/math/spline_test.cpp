/*
 * Tests for TSpline, a curve through control points that is open or closed and can carry two extra
 * channels. Curves are built with AddPoint, evaluated at a parameter whose integer values are
 * point indices, and then measured, resampled, smoothed, tested for containment or sent through a
 * text file. Expected values come from the control points themselves or from the Catmull-Rom
 * midpoint formula. Many cases probe the limits: parameters outside the curve, too few points, a
 * count that disagrees with the array, NaN coordinates and damaged files. The file tests each work
 * in a folder of their own, created before and removed after the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "math/TSpline.h"
#include "tests/support/TextNumberCases.h"

namespace {

void ExpectNear(const TVector& a, const TVector& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// For results that must be a stored point unchanged, where even a rounding difference would be an
// error. NaN never passes, because it is not equal to itself.
void ExpectExact(const TVector& a, const TVector& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Point k of an irregular curve, so a wrong index shows in every component.
TVector Irregular(int k) {
    // Point 3, for example, is (4.5 + sin 3, 0 - 1, 9 % 7), about (4.641, -1, 2).
    return {static_cast<float>(k) * 1.5f + std::sin(static_cast<float>(k)), static_cast<float>(k % 3) - 1.0f,
            static_cast<float>(k * k % 7)};
}

// Only the points channel is filled; tests that need channel2 or channel3 add them afterwards.
TSpline Curve(int n, bool closed) {
    TSpline s;
    s.SetClosed(closed);
    for (int k = 0; k < n; ++k) s.AddPoint(Irregular(k));
    return s;
}

// The -99 start values come back unchanged when Evaluate writes nothing, which is how the empty
// curve is recognised.
TVector At(const TSpline& s, float t) {
    TVector out(-99, -99, -99);
    s.Evaluate(t, &out);
    return out;
}

// The Catmull-Rom midpoint of segment p1-p2.
TVector Midpoint(const TVector& p0, const TVector& p1, const TVector& p2, const TVector& p3) {
    // At fraction 0.5 the four weights are -1/16, 9/16, 9/16 and -1/16, which add up to 1.
    return (p1 * 9.0f + p2 * 9.0f - p0 - p3) * (1.0f / 16.0f);
}

// A temporary folder for the text-format cases, removed afterwards.
class SplineFileTest : public ::testing::Test {
protected:
    // The clock reading in the name keeps folders from different tests and runs apart.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("oxu_spline_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir_);
    }
    // Deletes the folder with everything in it, so dir_ must not be pointed at any other
    // directory.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The stream is a temporary that is destroyed at the end of the statement, so the text is
    // flushed and the file closed before the path is returned for loading.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // Copies the whole buffer, line ends included, so a test can compare the exact file content.
    std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir_;
};

}  // namespace

TEST(TSplineTest, DefaultState) {
    const TSpline s;
    EXPECT_EQ(s.channels, 3);
    // A new curve is closed unless SetClosed(false) is called; tests that need open ends have to
    // say so.
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.length, 0.0);
    const TSpline two(2);
    EXPECT_EQ(two.channels, 2);
}

TEST(TSplineTest, IntegerParametersLandOnControlPoints) {
    // At an integer parameter the fraction is 0 and the weight of the other three points vanishes,
    // so the stored point must come back exactly, in open and closed curves alike.
    for (bool closed : {true, false}) {
        const TSpline s = Curve(12, closed);
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(testing::Message() << "closed " << closed << " k " << k);
            ExpectExact(At(s, static_cast<float>(k)), Irregular(k));
        }
    }
}

TEST(TSplineTest, OpenCurveEnds) {
    const int n = 6;
    const TSpline s = Curve(n, false);
    const TVector last = Irregular(n - 1);
    // Parameters at or beyond n give the last point and negative ones the first; only the stretch
    // from n - 1 to n leaves the last point and returns.
    ExpectExact(At(s, static_cast<float>(n)), last);
    ExpectExact(At(s, n + 3.5f), last);
    ExpectExact(At(s, -0.5f), Irregular(0));
    ExpectExact(At(s, -7.0f), Irregular(0));
    // Past the last point the curve leaves along (last - previous) / 2 and comes back.
    const TVector tangent = (last - Irregular(n - 2)) * 0.5f;
    const float h = 1e-3f;
    // A forward difference over h approximates the slope at the last point. The tolerance of 5e-3
    // leaves room for curvature and for rounding, which the division by 1e-3 magnifies a
    // thousandfold.
    const TVector step = (At(s, n - 1 + h) - last) * (1.0f / h);
    ExpectNear(step, tangent, 5e-3f);
    // If the last point is repeated for the missing neighbours, the midpoint formula gives last +
    // (last - previous) / 16, about 0.16 away, well above the limit.
    const TVector away = At(s, n - 0.5f) - last;
    EXPECT_GT(away.Length(), 0.01f);
    ExpectNear(At(s, n - 1e-4f), last, 1e-3f);
}

TEST(TSplineTest, ClosedCurveWrapsWithCoarseFraction) {
    const TSpline s = Curve(100, true);
    ExpectExact(At(s, -1.0f), Irregular(99));
    // Segment 0 runs from point 0 to point 1, and its neighbours are 99, across the seam, and 2.
    // Parameter 100.5 wraps to 0.5 and must give the same position.
    const TVector middle0 = Midpoint(Irregular(99), Irregular(0), Irregular(1), Irregular(2));
    ExpectNear(At(s, 100.5f), middle0);
    ExpectNear(At(s, 0.5f), middle0);
    ExpectNear(At(s, 50.5f), Midpoint(Irregular(49), Irregular(50), Irregular(51), Irregular(52)));
    // Outside the interior the fraction moves in steps of 1/16 with 100 points.
    ExpectExact(At(s, 0.03f), Irregular(0));
    // The fraction 0.07 is cut down to 1/16 = 0.0625, so both parameters give the same point. In
    // the same way 0.03 above falls to 0.
    ExpectExact(At(s, 98.0625f), At(s, 98.07f));

    // The step grows with the number of points: with 839 of them even a fraction of 0.5 drops to
    // 0.
    const TSpline big = Curve(839, true);
    ExpectExact(At(big, 0.5f), Irregular(0));  // snaps to the control point
}

TEST(TSplineTest, SmallAndEmptyCurvesStayInRange) {
    // Closed curves of one or two points wrap their indices instead of reading past the array.
    const TSpline two = Curve(2, true);
    ExpectExact(At(two, 0), Irregular(0));
    ExpectExact(At(two, 1), Irregular(1));
    // With two points the neighbours wrap to 1, 0, 1, 0, so the midpoint is (9a + 9b - b - a) / 16
    // = (a + b) / 2.
    const TVector half = At(two, 0.5f);
    ExpectNear(half, (Irregular(0) + Irregular(1)) * 0.5f);
    // All four indices are 0 and the weights add up to 1, so the single point comes back for any
    // fraction.
    const TSpline one = Curve(1, true);
    ExpectExact(At(one, 0.7f), Irregular(0));
    const TSpline three = Curve(3, true);
    // The closing segment goes from point 2 to point 0, and point 1 is the neighbour on both
    // sides.
    ExpectNear(At(three, 2.5f), Midpoint(Irregular(1), Irregular(2), Irregular(0), Irregular(1)));

    // A count ahead of the array is limited to the points that exist.
    TSpline lying = Curve(4, false);
    lying.count = 40;
    ExpectExact(At(lying, 30.0f), Irregular(3));

    const TSpline empty;
    // Evaluate leaves its output alone when there are no points.
    ExpectExact(At(empty, 1.0f), {-99, -99, -99});

    // Parameters that are not finite pick a segment in range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and infinity have no meaningful position, so no value is compared; the calls only have
    // to return without reading outside the array.
    At(Curve(5, true), nan);
    At(Curve(5, true), std::numeric_limits<float>::infinity());
    At(Curve(5, false), nan);
    EXPECT_TRUE(std::isfinite(At(Curve(5, true), -1e9f).x));
}

TEST(TSplineTest, EvaluateAllWrapsAndInterpolatesChannels) {
    // Channel 2 holds k in x and channel 3 holds 10k in y, so a value from the wrong channel or
    // index is noticed.
    TSpline s = Curve(6, false);
    for (int k = 0; k < 6; ++k) {
        s.channel2.push_back(TVector(static_cast<float>(k), 0, 0));
        s.channel3.push_back(TVector(0, static_cast<float>(k * 10), 0));
    }
    TVector p, v2, v3;
    s.EvaluateAll(-1.0f, &p, &v2, &v3);  // wraps although the curve is open
    ExpectExact(p, Irregular(5));
    ExpectExact(v2, {5, 0, 0});
    ExpectExact(v3, {0, 50, 0});
    s.EvaluateAll(3.0f, &p, &v2, &v3);
    ExpectExact(v2, {3, 0, 0});

    // With two channels in use the third output is not written, and v3 keeps its marker value of
    // 7.
    s.channels = 2;
    const TVector untouched(7, 7, 7);
    v3 = untouched;
    s.EvaluateAll(1.0f, &p, &v2, &v3);
    ExpectExact(v2, {1, 0, 0});
    ExpectExact(v3, untouched);

    // A channel shorter than the point count is skipped rather than read past its end.
    s.channels = 3;
    s.channel3.resize(2);
    v3 = untouched;
    s.EvaluateAll(4.0f, &p, &v2, &v3);
    ExpectExact(v3, untouched);
    ExpectExact(v2, {4, 0, 0});

    const TSpline empty;
    // An empty curve writes (100, 0, 0) to each output, whereas a curve of one point leaves p as
    // it was. Evaluate differs from this, so the two are not interchangeable on small curves.
    empty.EvaluateAll(0, &p, &v2, &v3);
    ExpectExact(p, {100, 0, 0});
    ExpectExact(v2, {100, 0, 0});
    ExpectExact(v3, {100, 0, 0});
    const TSpline one = Curve(1, true);
    p = untouched;
    one.EvaluateAll(0, &p, &v2, &v3);
    ExpectExact(p, untouched);
}

TEST(TSplineTest, EvaluatePairLeavesChannelsAlone) {
    TSpline s = Curve(8, false);
    s.channels = 3;
    TVector first, second, expectedSecond;
    s.EvaluatePair(2.25f, 3.5f, &first, &second);
    // The second argument of EvaluatePair is an offset from the first: 2.25 + 3.5 = 5.75. These
    // values are exact in binary, so the results can be compared exactly. Null channel outputs are
    // accepted here.
    s.EvaluateAll(5.75f, &expectedSecond, nullptr, nullptr);
    ExpectExact(second, expectedSecond);
    ExpectExact(first, At(s, 2.25f));
    EXPECT_EQ(s.channels, 3);
}

TEST(TSplineTest, LengthIsOpenPolylineThroughPoints) {
    TSpline square;
    for (const TVector& p : {TVector(0, 0, 0), TVector(1, 0, 0), TVector(1, 1, 0), TVector(0, 1, 0)}) square.AddPoint(p);
    // Length() stores its result in the length field, so the field is out of date until the method
    // is called.
    square.Length();
    EXPECT_DOUBLE_EQ(square.length, 3.0);  // the closing side is not included
    square.SetClosed(false);
    square.Length();
    EXPECT_DOUBLE_EQ(square.length, 3.0);
}

TEST(TSplineTest, AssignCopyAndReset) {
    TSpline source = Curve(5, false);
    source.channels = 2;
    source.channel2.assign(5, TVector(1, 1, 1));
    source.Length();
    TSpline target = Curve(9, true);
    target.Assign(source);
    EXPECT_EQ(target.count, 5);
    EXPECT_EQ(target.channels, 2);
    EXPECT_FALSE(target.closed);
    EXPECT_EQ(target.points.size(), 5u);
    EXPECT_EQ(target.channel2.size(), 5u);
    // Assign takes over points, channels and the closed flag but not the measured length; the copy
    // constructor below keeps the length as well.
    EXPECT_EQ(target.length, 0.0);
    const TSpline copy(source);
    EXPECT_EQ(copy.length, source.length);
    EXPECT_EQ(copy.channel2.size(), 5u);
    target.Reset();
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(target.channels, 3);
    // Reset returns channels to 3 but leaves closed as it was, false here, although a new curve
    // starts out closed.
    EXPECT_FALSE(target.closed);
    EXPECT_TRUE(target.points.empty() && target.channel2.empty());
}

TEST(TSplineTest, ResampleClosedSquareSpreadsAlongTheLoop) {
    TSpline square;
    for (const TVector& p : {TVector(0, 0, 0), TVector(4, 0, 0), TVector(4, 4, 0), TVector(0, 4, 0)}) square.AddPoint(p);
    square.channels = 1;
    // The arguments are the number of samples and the subdivisions per segment used for measuring.
    // Resampling also sets channels back to 3.
    square.Resample(16, 3);
    ASSERT_EQ(square.count, 16);
    ASSERT_EQ(square.points.size(), 16u);
    EXPECT_EQ(square.channels, 3);
    EXPECT_TRUE(square.closed);
    ExpectNear(square.points[0], {0, 0, 0});
    // Every quarter of the loop gets a quarter of the samples, the corners landing on 0, 4, 8, 12.
    ExpectNear(square.points[4], {4, 0, 0}, 1e-3f);
    ExpectNear(square.points[8], {4, 4, 0}, 1e-3f);
    ExpectNear(square.points[12], {0, 4, 0}, 1e-3f);
    // Consecutive samples, the closing pair included, lie about one spacing apart.
    const float spacing = TVector::Distance(square.points[0], square.points[1]);
    // The modulo pairs sample 15 with sample 0. Distances are straight lines while samples are
    // spread along a curve, hence the wide tolerance of 0.15.
    for (int j = 0; j < 16; ++j) {
        EXPECT_NEAR(TVector::Distance(square.points[j], square.points[(j + 1) % 16]), spacing, 0.15f) << j;
    }
}

TEST(TSplineTest, ResampleOpenCurveStopsOneSpacingShort) {
    TSpline line;
    line.SetClosed(false);
    for (int k = 0; k < 5; ++k) line.AddPoint(TVector(static_cast<float>(k), 0, 0));
    // S = 3 measures 0 to N = 5, the short piece after the last point included.
    line.Resample(10, 3);
    ASSERT_EQ(line.count, 10);
    ExpectNear(line.points[0], {0, 0, 0});
    const float spacing = line.points[1].x - line.points[0].x;
    for (int j = 1; j < 10; ++j) EXPECT_NEAR(line.points[j].x - line.points[j - 1].x, spacing, 0.05f) << j;
    // The measured range runs past the last point (x = 4) and back; the last sample stops one spacing
    // before its end, still short of the last point.
    EXPECT_LT(line.points[9].x, 4.0f);
    EXPECT_GT(line.points[9].x + spacing, 4.0f);
}

TEST(TSplineTest, ResampleChordsReserveTheClosingChord) {
    TSpline line;
    line.SetClosed(false);
    for (int k = 0; k < 4; ++k) line.AddPoint(TVector(static_cast<float>(k), 0, 0));
    // Chords 1, 1, 1 and the closing chord 3: half of the samples fall after the last point.
    line.Resample(6, 1);
    ASSERT_EQ(line.count, 6);
    ExpectNear(line.points[0], {0, 0, 0});
    ExpectNear(line.points[1], {1, 0, 0});
    ExpectNear(line.points[2], {2, 0, 0});
    ExpectNear(line.points[3], {3, 0, 0});
    for (int j = 4; j < 6; ++j) {
        EXPECT_GT(line.points[j].x, 3.0f) << j;
        EXPECT_LT(line.points[j].x, 3.2f) << j;
    }
}

TEST(TSplineTest, ResampleRefusalsAndEdgeCounts) {
    struct Case {
        const char* name;
        int points, n, subdivisions;
        int expectedCount;
    };
    // Fewer than four points or fewer than one subdivision leaves the curve as it is, while a
    // sample count of zero or less empties it.
    const Case cases[] = {
        {"three points", 3, 10, 3, 3},
        {"zero subdivisions", 6, 10, 0, 6},
        {"negative subdivisions", 6, 10, -2, 6},
        {"zero samples", 6, 0, 3, 0},
        {"negative samples", 6, -4, 3, 0},
        {"one sample", 6, 1, 3, 1},
    };
    for (const Case& c : cases) {
        TSpline s = Curve(c.points, true);
        s.Resample(c.n, c.subdivisions);
        EXPECT_EQ(s.count, c.expectedCount) << c.name;
        EXPECT_EQ(static_cast<int>(s.points.size()), c.expectedCount) << c.name;
    }
}

TEST(TSplineTest, ResampleWalkStaysInsideTableWhenLengthIsNotANumber) {
    TSpline s = Curve(6, true);
    // One NaN coordinate makes the accumulated length NaN, and comparisons with NaN are false, so
    // a search that stops only on a comparison would run off its table. Only the resulting count
    // is checked.
    s.points[2].y = std::numeric_limits<float>::quiet_NaN();
    s.Resample(20, 3);  // the table walk runs to its last piece and no further
    EXPECT_EQ(s.count, 20);
    TSpline chords = Curve(6, false);
    chords.points[4].x = std::numeric_limits<float>::quiet_NaN();
    // One subdivision measures by chords between the control points, so this case covers that path
    // too.
    chords.Resample(9, 1);
    EXPECT_EQ(chords.count, 9);
}

TEST(TSplineTest, SmoothHeights) {
    TSpline two;
    two.AddPoint({0, 5, 0});
    two.AddPoint({1, -5, 0});
    // Two points are both end points, and end points do not move.
    two.SmoothHeights();
    EXPECT_EQ(two.points[0].y, 5);
    EXPECT_EQ(two.points[1].y, -5);

    TSpline three;
    three.AddPoint({0, 0, 1});
    three.AddPoint({1, 1, 2});
    three.AddPoint({2, 0, 3});
    three.SmoothHeights();
    // Both neighbours have height 0, so each pass only multiplies y by 0.8, and ten passes leave
    // about 0.107. The ends keep their height, and x and z are not smoothed.
    EXPECT_NEAR(three.points[1].y, std::pow(0.8f, 10.0f), 1e-6f);  // ten passes of 0.8 y
    EXPECT_EQ(three.points[0].y, 0);
    EXPECT_EQ(three.points[2].y, 0);
    EXPECT_EQ(three.points[1].x, 1);
    EXPECT_EQ(three.points[1].z, 2);
}

TEST(TSplineTest, IsInsideByCrossingParity) {
    TSpline square;
    for (const TVector& p : {TVector(0, 0, 0), TVector(4, 0, 0), TVector(4, 4, 0), TVector(0, 4, 0)}) square.AddPoint(p);
    // Builds a default curve from a list, closed as a polygon needs to be.
    auto points = [](std::initializer_list<TVector> list) {
        TSpline s;
        for (const TVector& p : list) s.AddPoint(p);
        return s;
    };
    // The test is made in the xy plane, so z = 50 does not matter. Each point must be inside; a
    // single one outside, as on the next line, makes the answer false.
    EXPECT_TRUE(points({{1, 1, 0}, {3, 2, 50}}).IsInside(square));
    EXPECT_FALSE(points({{1, 1, 0}, {5, 2, 0}}).IsInside(square));
    // A curve without points is not inside anything, and a polygon of one point contains nothing.
    EXPECT_FALSE(TSpline().IsInside(square));
    EXPECT_FALSE(points({{1, 1, 0}}).IsInside(points({{0, 0, 0}})));

    TSpline diamond = points({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
    // The ray from the centre runs through the vertex (1, 0): both edges there count, so it is outside.
    EXPECT_FALSE(points({{0, 0, 0}}).IsInside(diamond));
    // At y = 0.25 the ray crosses only the edge from (1, 0) to (0, 1), at x = 0.75; one crossing
    // is odd, so the point is inside.
    EXPECT_TRUE(points({{0, 0.25f, 0}}).IsInside(diamond));
}

TEST_F(SplineFileTest, SaveWritesTheTextFormat) {
    TSpline s;
    s.AddPoint({0, 1.5f, -2});
    s.AddPoint({10, 0.25f, 3});
    const std::string path = (dir_ / "two.txt").string();
    ASSERT_TRUE(s.SaveText(path));
    EXPECT_EQ(Read(path), "2\n0 1.5 -2\n10 0.25 3\n");
    // The folder "missing" is never created, so opening the file fails with a predictable system
    // message.
    const std::string unwritable = (dir_ / "missing" / "x.txt").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.SaveText(unwritable));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TSpline: cannot write \"" + unwritable + "\" (No such file or directory)\n");
}

TEST_F(SplineFileTest, RoundTripKeepsSixDigits) {
    TSpline s = Curve(7, false);
    // Six digits turn -1234567 into -1.23457e+06, off by 3 or about 2.4e-6 of its size, within the
    // relative tolerance of 1e-5 below. The added 1e-12 keeps the tolerance above zero when the
    // coordinate is 0.
    s.points[3] = TVector(3.14159265f, -1234567.0f, 1e-9f);
    s.channels = 1;
    const std::string path = (dir_ / "curve.txt").string();
    ASSERT_TRUE(s.SaveText(path));
    TSpline back;
    back.LoadText(path);
    ASSERT_EQ(back.count, 7);
    // The format stores no channel count, so loading gives 3 even though the curve was saved with
    // 1.
    EXPECT_EQ(back.channels, 3);
    EXPECT_EQ(back.length, 0.0);
    for (int k = 0; k < 7; ++k) {
        for (int c = 0; c < 3; ++c) {
            const float want = s.points[k].Component(c);
            EXPECT_NEAR(back.points[k].Component(c), want, std::fabs(want) * 1e-5f + 1e-12f) << k << " " << c;
        }
    }
}

// The text format's coordinates by the number rule of every text the program reads: what a float
// holds is read (below the float range 0); "nan", "inf" and what no float holds stop the reading in
// one line naming the file, the line and the number, the points from there read as 0.
class SplineTextNumbers : public SplineFileTest, public ::testing::WithParamInterface<oxu::test::TextNumberCase> {};

TEST_P(SplineTextNumbers, ReadAsEveryTextNumberIs) {
    const oxu::test::TextNumberCase& c = GetParam();
    const std::string path = Write("numbers.txt", "2\n1 " + c.text + " 3\n4 5 6\n");
    TSpline s;
    testing::internal::CaptureStderr();
    s.LoadText(path);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(s.count, 2);
    if (c.refused) {
        ExpectExact(s.points[0], {1, 0, 0});
        ExpectExact(s.points[1], {0, 0, 0});
        // rfind with position 0 matches only at the start of the message. At most the first 20
        // characters of the number are compared, since very long ones need not be quoted in full.
        EXPECT_EQ(err.rfind("TSpline: \"" + path + "\": line 2: \"" + c.text.substr(0, 20), 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
        EXPECT_TRUE(oxu::test::SameFloat(s.points[0].y, c.value)) << s.points[0].y;
        ExpectExact(s.points[1], {4, 5, 6});
        EXPECT_EQ(err, "");
    }
}

// The case's own name becomes part of the test name, so it has to be unique and valid as an
// identifier.
INSTANTIATE_TEST_SUITE_P(TextNumbers, SplineTextNumbers, ::testing::ValuesIn(oxu::test::TextNumberCases()),
                         [](const ::testing::TestParamInfo<oxu::test::TextNumberCase>& info) { return info.param.name; });

TEST_F(SplineFileTest, LoadFailuresLoseNothingAndNeverOverrun) {
    struct Case {
        const char* name;
        std::string text;
        int expectedCount;
        TVector lastPoint;
    };
    // An unusable count yields an empty curve; a valid count fixes the number of points, and
    // whatever could not be read stays 0.
    const Case cases[] = {
        {"no count", "", 0, {}},
        {"count not a number", "abc 1 2 3", 0, {}},
        {"negative count", "-3\n1 2 3\n", 0, {}},
        {"absurd count", "2000000000\n1 2 3\n", 0, {}},
        {"ends early", "3\n1 2 3\n4 5", 3, {0, 0, 0}},
        {"token not a number", "2\n1 x 3\n4 5 6\n", 2, {0, 0, 0}},
        {"zero", "0\n", 0, {}},
        {"exact", "1\n7 8 9", 1, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The curve already holds four points, so each case also shows that loading replaces the
        // old content.
        TSpline s = Curve(4, true);
        s.LoadText(Write("case.txt", c.text));
        EXPECT_EQ(s.count, c.expectedCount);
        EXPECT_EQ(static_cast<int>(s.points.size()), c.expectedCount);
        // back() on an empty vector is undefined, so the last point is looked at only when one is
        // expected.
        if (c.expectedCount > 0) ExpectExact(s.points.back(), c.lastPoint);
    }
    TSpline early;
    early.LoadText(Write("early.txt", "3\n1 2 3\n4 5"));
    ExpectExact(early.points[0], {1, 2, 3});
    // The file ends after 5, so the point keeps the two coordinates it got and z is 0.
    ExpectExact(early.points[1], {4, 5, 0});
    TSpline broken;
    broken.LoadText(Write("broken.txt", "2\n1 x 3\n4 5 6\n"));
    // Reading stops at "x"; the 3 behind it is not picked up.
    ExpectExact(broken.points[0], {1, 0, 0});

    // A file that cannot be opened also empties the curve instead of keeping the old points.
    TSpline missing = Curve(4, true);
    testing::internal::CaptureStderr();
    missing.LoadText((dir_ / "nope.txt").string());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TSpline: \"" + (dir_ / "nope.txt").string() + "\" cannot be opened (No such file or directory)\n");
    EXPECT_EQ(missing.count, 0);
    EXPECT_TRUE(missing.points.empty());
}
