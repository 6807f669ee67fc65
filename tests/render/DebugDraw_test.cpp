/*
 * Checks the fog grid, wire box and arrow helpers through GL feedback mode, so that exact vertices
 * and colours are compared instead of pixels. Feedback clips like normal drawing, so a test whose
 * geometry is larger than the clip volume scales it down first and scales the captured device
 * coordinates back before comparing. OfKind then picks lines, points or polygons out of the
 * capture. Several GL flags are set to the opposite of the expected result beforehand, so a helper
 * that left them alone would fail.
 */
#include "render/DebugDraw.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "tests/render/FeedbackCapture.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::CaptureFeedback;
using oxu::test::FeedbackPrimitive;
using oxu::test::GetInteger;
using oxu::test::Near;

std::vector<FeedbackPrimitive> OfKind(const std::vector<FeedbackPrimitive>& all, FeedbackPrimitive::Kind kind) {
    std::vector<FeedbackPrimitive> some;
    std::copy_if(all.begin(), all.end(), std::back_inserter(some), [kind](const auto& p) { return p.kind == kind; });
    return some;
}

class DebugDrawTest : public oxu::test::GLTest {
 protected:
    // DrawFogGrid leaves these three flags enabled on purpose, so they are turned off here before
    // the base teardown runs.
    void TearDown() override {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_CULL_FACE);
        GLTest::TearDown();
    }
};

TEST_F(DebugDrawTest, FogGridDrawsItsLinesAndPointsAroundTheGivenPoint) {
    constexpr float kScale = 1e-5f;
    // The outermost lines stand 1000 units out, which this scale brings to 0.01, well inside the
    // clip volume. Clipping would move line ends or drop lines and spoil the counts below.
    glScalef(kScale, kScale, kScale);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);  // (x, y, z) -> (x, -z, y): the ground faces the viewer
    const auto primitives = CaptureFeedback([] { DrawFogGrid(0.0f, 0.0f, 0.0f, 100.0f, 1); });

    const auto lines = OfKind(primitives, FeedbackPrimitive::kLine);
    ASSERT_EQ(lines.size(), 42u);  // 21 pairs, k from -10 to 10
    std::set<int> alongZ;
    int bright = 0;
    for (const auto& line : lines) {
        const auto& a = line.vertices[0];
        if (Near(a.colour[3], 0.8f, 0.01f)) ++bright;
        // A line along z has the same x at both ends, a line along x does not. Dividing by the
        // scale and rounding gives the world position back: 0.001 / 1e-5 = 100.
        if (Near(a.x, line.vertices[1].x, 1e-6f)) alongZ.insert(int(std::lround(a.x / kScale)));
    }
    EXPECT_EQ(bright, 2);
    ASSERT_EQ(alongZ.size(), 21u);
    EXPECT_EQ(*alongZ.begin(), -1000);
    EXPECT_EQ(*alongZ.rbegin(), 1000);
    EXPECT_EQ(alongZ.count(100), 1u);

    const auto points = OfKind(primitives, FeedbackPrimitive::kPoint);
    std::set<std::pair<int, int>> grid;
    // The rotation put -z into y, so negating y recovers z: z = -200 arrives as y = 0.002 and
    // comes back as -200.
    for (const auto& p : points)
        grid.insert({int(std::lround(p.vertices[0].x / kScale)), int(std::lround(-p.vertices[0].y / kScale))});
    EXPECT_EQ(points.size(), 20u);
    // As many distinct pairs as points means that no point is drawn twice. The set sorts by x and
    // then by z, so its first and last entries are the extreme corners.
    EXPECT_EQ(grid.size(), 20u);
    EXPECT_EQ(grid.begin()->first, -200);
    EXPECT_EQ(grid.begin()->second, -200);
    EXPECT_EQ(grid.rbegin()->first, 200);
    EXPECT_EQ(grid.rbegin()->second, 100);

    EXPECT_FALSE(OfKind(primitives, FeedbackPrimitive::kPolygon).empty());  // the ground
    EXPECT_NO_GL_ERROR();
}

TEST_F(DebugDrawTest, FogGridLeavesDepthSmoothingAndCullingOnAndRestoresTheMatrix) {
    glTranslatef(0.25f, 0.0f, 0.0f);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    // Polygon smoothing, blending and the depth mask start out opposite to the state expected
    // after the call.
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    CaptureFeedback([] { DrawFogGrid(1.0f, 2.0f, 3.0f, 10.0f, 1); });
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // The comparison is exact, so undoing the transform by inverse arithmetic, with its rounding,
    // would not be enough.
    EXPECT_TRUE(std::equal(before, before + 16, after));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    float fogEnd = 0;
    glGetFloatv(GL_FOG_END, &fogEnd);
    EXPECT_FLOAT_EQ(fogEnd, 400.0f);
    EXPECT_EQ(GetInteger(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(GetInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(GetInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_NO_GL_ERROR();
}

TEST_F(DebugDrawTest, WireBoxDrawsTheTwelveEdgesBetweenItsCorners) {
    // Brings the far corner (1, 2, 3) to (0.1, 0.2, 0.3), inside the clip volume. The factor 10
    // below undoes it.
    glScalef(0.1f, 0.1f, 0.1f);
    glEnable(GL_BLEND);
    const auto lines = OfKind(CaptureFeedback([] { DrawWireBox(TVec3(0, 0, 0), TVec3(1, 2, 3)); }),
                              FeedbackPrimitive::kLine);
    using P = std::tuple<int, int, int>;
    std::set<std::pair<P, P>> edges;
    for (const auto& line : lines) {
        P ends[2];
        for (int k = 0; k < 2; ++k) {
            const auto& v = line.vertices[k];
            ends[k] = {int(std::lround(v.x * 10)), int(std::lround(v.y * 10)), int(std::lround(v.z * 10))};
            EXPECT_NEAR(v.colour[0], 0.1f, 0.01f);
        }
        // Ordering the two ends makes an edge independent of its drawing direction, so an edge
        // drawn once each way would leave fewer than twelve entries in the set.
        edges.insert(std::minmax(ends[0], ends[1]));
    }
    EXPECT_EQ(lines.size(), 12u);
    ASSERT_EQ(edges.size(), 12u);
    // Every edge joins corners that differ along exactly one axis.
    for (const auto& [a, b] : edges) {
        const int differing = (std::get<0>(a) != std::get<0>(b)) + (std::get<1>(a) != std::get<1>(b)) +
                              (std::get<2>(a) != std::get<2>(b));
        EXPECT_EQ(differing, 1);
    }
    EXPECT_EQ(edges.count({P{0, 0, 0}, P{0, 2, 0}}), 1u);
    EXPECT_EQ(edges.count({P{1, 2, 0}, P{1, 2, 3}}), 1u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_NO_GL_ERROR();
}

TEST_F(DebugDrawTest, ArrowHeadReachesBackATenthAndSpreadsSideways) {
    const auto lines = OfKind(CaptureFeedback([] { DrawArrow(TVec3(0, 0, 0), TVec3(1, 0, 0)); }),
                              FeedbackPrimitive::kLine);
    ASSERT_EQ(lines.size(), 3u);
    const auto& shaft = lines[0].vertices;
    EXPECT_TRUE(Near(shaft[0].x, 0.0f) && Near(shaft[1].x, 1.0f, 1e-3f));
    // Each head end lies 0.1 back from the tip and 0.025 to the side: 0.025 * 0.7071 = 0.0177 in y
    // and in z. The offset is perpendicular to the shaft and also to the direction (0, 1, 1).
    const float expected[2][3] = {{0.9f, 0.0177f, -0.0177f}, {0.9f, -0.0177f, 0.0177f}};
    for (int k = 0; k < 2; ++k) {
        const auto& tip = lines[1 + k].vertices[1];
        EXPECT_NEAR(tip.x, expected[k][0], 1e-3f) << k;
        EXPECT_NEAR(tip.y, expected[k][1], 1e-3f) << k;
        EXPECT_NEAR(tip.z, expected[k][2], 1e-3f) << k;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(DebugDrawTest, ADegenerateArrowDrawsNothingAndOneAlongTheReferenceAxisStaysFinite) {
    // With equal ends there is no direction to normalise; the capture must be entirely empty,
    // without even a shaft of zero length.
    EXPECT_TRUE(CaptureFeedback([] { DrawArrow(TVec3(0.2f, 0.2f, 0.2f), TVec3(0.2f, 0.2f, 0.2f)); }).empty());
    glScalef(0.5f, 0.5f, 0.5f);
    // This arrow runs along (0, 1, 1), the direction the head offset above is perpendicular to. A
    // cross product of the two is zero, and normalising that would give vertices that are not
    // finite.
    const auto lines = OfKind(CaptureFeedback([] { DrawArrow(TVec3(0, 0, 0), TVec3(0, 1, 1)); }),
                              FeedbackPrimitive::kLine);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines)
        for (const auto& v : line.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    // The head still spreads: its two ends differ.
    const auto& a = lines[1].vertices[1];
    const auto& b = lines[2].vertices[1];
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.01f);
    EXPECT_NO_GL_ERROR();
}

}  // namespace
