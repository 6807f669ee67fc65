/*
 * Checks the curves and the picture made from a stroke mesh against counts, sizes and positions
 * worked out by hand. A test builds polygons, wraps them in a mesh whose two size factors multiply
 * to 1, has one curve built and reads its points, whose x and y are the moved position and whose z
 * is the pen size. The first group passes the model-view matrix as an array and needs no GL. The
 * second group runs in a GL fixture, because there the matrix comes from GL state or pixels are
 * read back.
 */
#include "tools/TStrokeMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "tests/support/GLTestContext.h"

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TStrokePolygon Polygon(std::vector<TVector> points) {
  TStrokePolygon p;
  p.points = std::move(points);
  return p;
}

// A unit square in the x-y plane below the x axis, wound so that it faces +z (towards the viewer)
// both from its centre and from the origin (the facing test without stipple).
TStrokePolygon Square(float x = 0, float z = 0) {
  return Polygon({{x, -2, z}, {x + 1, -2, z}, {x + 1, -1, z}, {x, -1, z}});
}

// The sizes 2 and 0.5 multiply to 1, so an expected pen size is just the base number: 0.15 for a
// dot at eye depth 0, 0.1 for an edge sample. Both factors still appear in the expectations.
TStrokeMesh MeshOf(TStrokePolygonList polygons) {
  TStrokeMesh mesh;
  mesh.polygons = std::move(polygons);
  mesh.sizeA = 2.0f;
  mesh.sizeB = 0.5f;
  return mesh;
}

// Starts from an empty curve list, so the call has to append exactly one curve, and the stored
// count has to agree with the number of points. The defaults cover the whole mesh, an identity
// matrix and time 0, so that a test names only what it varies.
TSpline Stipple(const TStrokeMesh& mesh, bool stipple, float density, int stride, float start = 0, float end = 1,
                const float* m = kIdentity, float time = 0) {
  std::vector<TSpline> curves;
  StippleStrokeMesh(mesh, m, time, curves, stipple, density, stride, start, end);
  EXPECT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves.back().count, static_cast<int>(curves.back().points.size()));
  return curves.back();
}

// Pen size of an edge sample that does not flash: 2 * 0.1 * 0.5 = 0.1.
const float kEdgeSize = 2.0f * 0.1f * 0.5f;

// Compares exactly, without a tolerance, since the callers expect the same computation to have run
// twice. Only the points count; the closed flag and the stored count are not compared.
bool Same(const TSpline& a, const TSpline& b) {
  if (a.points.size() != b.points.size()) return false;
  for (size_t k = 0; k < a.points.size(); ++k) {
    if (a.points[k].x != b.points[k].x || a.points[k].y != b.points[k].y || a.points[k].z != b.points[k].z) return false;
  }
  return true;
}

// The dots look scattered, yet must not depend on earlier calls. The three calls in between use
// another density and stride, so a sequence carried over from call to call would put the last
// curve's dots elsewhere.
TEST(TStrokeMeshTest, StippleCurvesRepeatCallAfterCall) {
  const TStrokeMesh mesh = MeshOf({Square(), Square(2), Square(4, 0.5f)});
  const TSpline first = Stipple(mesh, true, 1.0f, 0);
  for (int k = 0; k < 3; ++k) (void)Stipple(mesh, true, 2.0f, 1);
  const TSpline again = Stipple(mesh, true, 1.0f, 0);
  EXPECT_FALSE(first.points.empty());
  EXPECT_TRUE(Same(first, again));
}

TEST(TStrokeMeshTest, EdgeSamplesFollowDensityAndStride) {
  // One facing square; its edges are 1 long, so 10 x density samples each within 2..80.
  struct Case {
    float density;
    int stride;
    size_t edges;
    size_t perEdge;
  };
  // Samples are 10 * density held within 2..80: 0.05 gives 0.5 and so 2, 20 gives 200 and so 80.
  // Edges start at e = 0, stride + 1, 2 * (stride + 1) and so on up to and including 4, the corner
  // count: stride 0 takes five, the first edge being drawn again at the end, stride 1 takes 0, 2,
  // 4, stride 3 takes 0 and 4, stride 4 only 0. A negative stride counts as 0.
  const Case cases[] = {
      {1.0f, 0, 5, 10}, {0.0f, 0, 5, 2}, {0.05f, 0, 5, 2}, {3.0f, 0, 5, 30}, {20.0f, 0, 5, 80},
      {1.0f, 1, 3, 10}, {1.0f, 3, 2, 10}, {1.0f, 4, 1, 10}, {1.0f, -3, 5, 10},
  };
  const TStrokeMesh mesh = MeshOf({Square()});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "density " << c.density << " stride " << c.stride);
    const TSpline curve = Stipple(mesh, false, c.density, c.stride);
    ASSERT_EQ(curve.points.size(), c.edges * c.perEdge);
    // Each edge runs from one corner to the next, ends included.
    const size_t step = static_cast<size_t>(std::max(c.stride, 0)) + 1;
    // The remainder wraps e = 4 back to the edge from corner 0 to corner 1. With stride 3 the step
    // is 4, so the second edge of the curve is that first edge once more.
    for (size_t e = 0; e < c.edges; ++e) {
      const TVector& from = mesh.polygons[0].points[(e * step) % 4];
      const TVector& to = mesh.polygons[0].points[(e * step + 1) % 4];
      const TVector& first = curve.points[e * c.perEdge];
      const TVector& last = curve.points[e * c.perEdge + c.perEdge - 1];
      // The first sample is the corner itself, while the last is reached by stepping along the
      // edge and may carry rounding, hence the wider tolerance below.
      EXPECT_FLOAT_EQ(first.x, from.x);
      EXPECT_FLOAT_EQ(first.y, from.y);
      EXPECT_NEAR(last.x, to.x, 1e-6);
      EXPECT_NEAR(last.y, to.y, 1e-6);
    }
  }
}

// Density 0 leaves two samples an edge, so points 2j and 2j + 1 belong to the edge with counter j
// + 1. The counter runs on from the first square into the second, from 1 to 10. A flashing edge is
// drawn 1.5 times as thick, 0.15 instead of 0.1.
TEST(TStrokeMeshTest, EdgesFlashWhereTheCounterWaveIsHigh) {
  const TStrokeMesh mesh = MeshOf({Square(), Square(2)});
  for (float time : {0.0f, -0.39f, 1.7f}) {
    const TSpline curve = Stipple(mesh, false, 0.0f, 0, 0, 1, kIdentity, time);
    ASSERT_EQ(curve.points.size(), 2u * 5u * 2u);
    std::set<float> sizes;
    for (size_t k = 0; k < curve.points.size(); ++k) {
      const int counter = static_cast<int>(k / 2) + 1;
      const bool flash = std::sin(counter * 0.4 - time * 3.0) > 0.9;
      EXPECT_FLOAT_EQ(curve.points[k].z, flash ? kEdgeSize * 1.5f : kEdgeSize) << time << " " << k;
      sizes.insert(curve.points[k].z);
    }
    // Here counter 1 gives sin(0.4 + 1.17) = sin(1.57), about 1, which flashes, and counter 3
    // gives sin(2.37), about 0.70, which does not. Both sizes must therefore occur, which shows
    // that the loop above has tested both branches.
    if (time == -0.39f) {
      EXPECT_EQ(sizes.size(), 2u);
    }
  }
}

TEST(TStrokeMeshTest, DotsLieBetweenCornersAndCentreAndFollowTheLight) {
  // The square faces +z: the built-in light (0.707, 0, 0.707) gives d = 0.707, light 0.125, so
  // 5 dots (m < 4.375) in each of the n + 1 = 5 repetitions at density 1.
  TStrokeMesh mesh = MeshOf({Square()});
  const TSpline curve = Stipple(mesh, true, 1.0f, 0);
  ASSERT_EQ(curve.points.size(), 25u + 5u * 10u);
  // Dots come before the edge samples in the curve, so the first 25 points are the dots and must
  // lie within the square's x 0..1 and y -2..-1.
  for (size_t k = 0; k < 25; ++k) {
    const TVector& dot = curve.points[k];
    EXPECT_GE(dot.x, 0.0f);
    EXPECT_LE(dot.x, 1.0f);
    EXPECT_GE(dot.y, -2.0f);
    EXPECT_LE(dot.y, -1.0f);
    EXPECT_FLOAT_EQ(dot.z, 0.15f * 2.0f * 0.5f);  // eye z 0: s = 1
  }
  // A light straight along the normal: d = 1, 35 dots a repetition; density 0.5 halves it each time.
  mesh.lightDirection = TVector(0, 0, 1);
  EXPECT_EQ(Stipple(mesh, true, 1.0f, 0).points.size(), 5u * 35u + 50u);
  // The limit on m is 35 times 0.5, 0.25, 0.125 and so on: 17.5, 8.75, 4.375, 2.19 and 1.09, which
  // m counting from 0 turns into 18, 9, 5, 3 and 2 dots. The edges drop to 10 * 0.5 = 5 samples
  // each.
  EXPECT_EQ(Stipple(mesh, true, 0.5f, 0).points.size(), 18u + 9u + 5u + 3u + 2u + 5u * 5u);
  // density 0: no dots at all, edges at their 2 samples.
  EXPECT_EQ(Stipple(mesh, true, 0.0f, 0).points.size(), 10u);
}

TEST(TStrokeMeshTest, DotSizeGrowsWithEyeDepth) {
  TStrokeMesh mesh = MeshOf({Square()});
  mesh.lightDirection = TVector(0, 0, 1);
  float m[16];
  std::copy(kIdentity, kIdentity + 16, m);
  m[14] = 10.0f;  // eye z 10: s = 1.3
  const TSpline curve = Stipple(mesh, true, 1.0f, 0, 0, 1, m);
  // Point 0 is a dot because dots come first. Its z is a pen size, not a depth: 0.15 * 1.3^5 is
  // about 0.557, against 0.15 at eye depth 0.
  EXPECT_FLOAT_EQ(curve.points[0].z, 0.15f * std::pow(1.3f, 5.0f) * 2.0f * 0.5f);
}

// The matrix is laid out by columns as in GL, so elements 12 and 13 are the shift in x and y. The
// shifted square lies at y -4..-3, still below the x axis, and so keeps facing the viewer;
// otherwise it would lose its edges and the counts would differ.
TEST(TStrokeMeshTest, TheModelViewMatrixMovesPointsAndDecidesTheFacing) {
  const TStrokeMesh mesh = MeshOf({Square()});
  const TSpline plain = Stipple(mesh, false, 1.0f, 0);
  float shifted[16];
  std::copy(kIdentity, kIdentity + 16, shifted);
  shifted[12] = 5.0f;
  shifted[13] = -2.0f;
  const TSpline moved = Stipple(mesh, false, 1.0f, 0, 0, 1, shifted);
  ASSERT_EQ(moved.points.size(), plain.points.size());
  for (size_t k = 0; k < plain.points.size(); ++k) {
    EXPECT_FLOAT_EQ(moved.points[k].x, plain.points[k].x + 5.0f);
    EXPECT_FLOAT_EQ(moved.points[k].y, plain.points[k].y - 2.0f);
  }
  // Turned half round about y, the square faces away: no edges.
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(Stipple(mesh, false, 1.0f, 0, 0, 1, turned).points.empty());
}

TEST(TStrokeMeshTest, WithoutStippleTheFacingTestUsesTheOrigin) {
  // Through the origin: seen from there the square has no normal, from its centre it faces +z.
  const TStrokeMesh mesh = MeshOf({Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})});
  // The same square gives nothing without stipple and 5 edges of 2 samples with it. Density 0
  // keeps dots out of the second count, so the difference comes from the facing test alone.
  EXPECT_TRUE(Stipple(mesh, false, 1.0f, 0).points.empty());
  EXPECT_EQ(Stipple(mesh, true, 0.0f, 0).points.size(), 5u * 2u);
}

// The corners run the other way round, so the normal is -z. Dots depend on the light alone: turned
// to -z it gives d = 1 and the full 35 dots in each of 5 repetitions. Edges depend on facing the
// viewer, so none are added.
TEST(TStrokeMeshTest, BackFacingPolygonsGetDotsButNoEdges) {
  TStrokeMesh mesh = MeshOf({Polygon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}})});
  EXPECT_TRUE(Stipple(mesh, true, 1.0f, 0).points.empty());  // built-in light: d < 0
  mesh.lightDirection = TVector(0, 0, -1);
  EXPECT_EQ(Stipple(mesh, true, 1.0f, 0).points.size(), 5u * 35u);
}

TEST(TStrokeMeshTest, FractionsChooseTheConvertedPolygons) {
  // Four squares side by side, x = 0, 2, 4, 6: the x of the first edge sample names the square.
  const TStrokeMesh mesh = MeshOf({Square(0), Square(2), Square(4), Square(6)});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float start, end;
    std::vector<float> firstX;
  };
  // The start is rounded down to a polygon and the end up, the end being exclusive. For four
  // squares 0.3 .. 0.55 is 1.2 .. 2.2, so squares 1 and 2 (x = 2 and 4). Equal fractions give
  // nothing on a boundary (0.5 is 2 .. 2) but one square inside it (0.6 is 2.4, so 2 .. 3). Values
  // outside 0..1 act as the ends, and a reversed or NaN range is empty.
  const Case cases[] = {
      {0, 1, {0, 2, 4, 6}}, {0.25f, 0.5f, {2}},   {0.3f, 0.55f, {2, 4}}, {0.5f, 0.5f, {}},
      {0.6f, 0.6f, {4}},    {-1, 2, {0, 2, 4, 6}}, {0.75f, 0.2f, {}},     {nan, nan, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
    // Stride 4 leaves one edge of 10 samples for each square, so every tenth point starts a new
    // square.
    const TSpline curve = Stipple(mesh, false, 1.0f, 4, c.start, c.end);
    ASSERT_EQ(curve.points.size(), c.firstX.size() * 10u);
    for (size_t k = 0; k < c.firstX.size(); ++k) EXPECT_FLOAT_EQ(curve.points[k * 10].x, c.firstX[k]);
  }
}

TEST(TStrokeMeshTest, WarpMovesPointsAndGetsTheEdgeCounter) {
  // Static, so that the lambda below can use it without a capture. It outlives the test body,
  // hence the clear before use.
  static std::vector<int> indices;
  indices.clear();
  TStrokeMesh mesh = MeshOf({Square(), Square(2)});
  mesh.warp = [](TVector* out, const TVector* in, float, int index) {
    indices.push_back(index);
    *out = TVector(in->x + 10.0f, in->y, in->z);
    return out;
  };
  // The warp is applied to the two ends of an edge and not to its samples: 8 calls for 40 points.
  // Point 20 starts the third edge, the first of the square at x = 2, hence 12 after the warp.
  const TSpline curve = Stipple(mesh, false, 1.0f, 2);
  // Stride 2: edges e = 0 and 3 of each square, counters 1 to 4, both ends warped.
  EXPECT_EQ(indices, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
  ASSERT_EQ(curve.points.size(), 4u * 10u);
  EXPECT_FLOAT_EQ(curve.points[0].x, 10.0f);
  EXPECT_FLOAT_EQ(curve.points[20].x, 12.0f);
}

TEST(TStrokeMeshTest, PolygonsTooSmallAreLeftOutAndEveryCurveIsOpened) {
  const TStrokeMesh mesh = MeshOf({Polygon({}), Polygon({{0, 0, 1}}), Square()});
  // Two curves are already there: the new one must be appended as the third, and the earlier ones,
  // closed by default, must be opened as well. Its 75 points are 25 dots and 50 edge samples, all
  // from the square.
  std::vector<TSpline> curves(2);
  ASSERT_TRUE(curves[0].closed);
  StippleStrokeMesh(mesh, kIdentity, 0.0f, curves, true, 1.0f, 0, 0.0f, 1.0f);
  ASSERT_EQ(curves.size(), 3u);
  for (const TSpline& c : curves) EXPECT_FALSE(c.closed);
  EXPECT_EQ(curves[2].points.size(), 75u);

  // The outline leaves out only the empty polygon. The single point stays and gives 2 points, the
  // square 8.
  std::vector<TSpline> outlines(1);
  OutlineStrokeMesh(mesh, kIdentity, outlines);
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_FALSE(outlines[0].closed);
  EXPECT_EQ(outlines[1].points.size(), 2u * (1u + 4u));
}

TEST(TStrokeMeshTest, OutlineTakesEveryCornerTwiceFromTheThird) {
  // z carries the pen size; the matrix's z column must not move the points.
  TStrokeMesh mesh = MeshOf({Polygon({{0, 0, 1}, {1, 0, 0}, {1, 1, 2}, {0, 1, 3}})});
  // Scales x by 2 and y by 3 and shifts by (1, -1). Corner (1, 1, 2) must give (3, 2) with pen
  // size 2; were its z multiplied by the third column, x and y would each be 14 larger.
  const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 7, 7, 1, 0, 1, -1, 0, 1};
  std::vector<TSpline> curves;
  OutlineStrokeMesh(mesh, m, curves);
  ASSERT_EQ(curves.size(), 1u);
  const TSpline& c = curves[0];
  ASSERT_EQ(c.points.size(), 8u);
  const int order[] = {2, 3, 0, 1};
  for (int k = 0; k < 4; ++k) {
    const TVector& corner = mesh.polygons[0].points[order[k]];
    for (int twice = 0; twice < 2; ++twice) {
      const TVector& p = c.points[2 * k + twice];
      EXPECT_FLOAT_EQ(p.x, 2 * corner.x + 1) << k;
      EXPECT_FLOAT_EQ(p.y, 3 * corner.y - 1) << k;
      EXPECT_FLOAT_EQ(p.z, corner.z * 2.0f * 0.5f) << k;
    }
  }
}

// The step from x = 0.2 to x = 3 is long, so merging leaves the sizes 0.2, 0, 0, 0.2. The outline
// starts at the third point and doubles each: 0, 0, then four times 0.2, then 0, 0. Scaling by 2
// and 0.5 is exact in binary, so the sizes can be compared with ==.
TEST(TStrokeMeshTest, AMergedPenPathOutlinesWithZeroSizeWhereThePenLifts) {
  TStrokePolygonList pen = {Polygon({{0, 0, 0.2f}, {0.2f, 0, 0.2f}}), Polygon({{3, 0, 0.2f}, {3.2f, 0, 0.2f}})};
  MergeStrokePolygons(pen);
  const TStrokeMesh mesh = MeshOf(pen);
  std::vector<TSpline> curves;
  OutlineStrokeMesh(mesh, kIdentity, curves);
  std::vector<float> sizes;
  for (const TVector& p : curves[0].points) sizes.push_back(p.z);
  const float size = 0.2f * 2.0f * 0.5f;
  EXPECT_EQ(sizes, (std::vector<float>{0, 0, size, size, size, size, 0, 0}));
}

}  // namespace

namespace {

// With both matrices at identity, coordinates are clip coordinates, -1..1 across the viewport.
// Drawing leaves a scaled model-view matrix and the depth test switched on, so the tear-down
// resets both before the base class finishes.
class TStrokeMeshGLTest : public oxu::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glViewport(0, 0, oxu::test::GLTestContext::kWidth, oxu::test::GLTestContext::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void TearDown() override {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    GLTest::TearDown();
  }
};

// The overloads without a matrix argument must give exactly the curves of those handed the same
// matrix. The check for points keeps two empty curves from passing as equal.
TEST_F(TStrokeMeshGLTest, CurveBuildersReadTheCurrentModelViewMatrix) {
  const TStrokeMesh mesh = MeshOf({Square(), Square(2, 0.5f)});
  const float m[16] = {0.8f, 0.1f, 0, 0, -0.1f, 0.8f, 0, 0, 0, 0, 1, 0, 0.5f, -0.25f, -3, 1};
  glLoadMatrixf(m);
  std::vector<TSpline> fromGL, fromMatrix;
  StippleStrokeMesh(mesh, 0.3f, fromGL, true, 1.0f, 1, 0.0f, 1.0f);
  OutlineStrokeMesh(mesh, fromGL);
  StippleStrokeMesh(mesh, m, 0.3f, fromMatrix, true, 1.0f, 1, 0.0f, 1.0f);
  OutlineStrokeMesh(mesh, m, fromMatrix);
  ASSERT_EQ(fromGL.size(), 2u);
  EXPECT_FALSE(fromGL[0].points.empty());
  EXPECT_TRUE(Same(fromGL[0], fromMatrix[0]));
  EXPECT_TRUE(Same(fromGL[1], fromMatrix[1]));
  EXPECT_NO_GL_ERROR();
}

TEST_F(TStrokeMeshGLTest, DrawFillsFacingPolygonsAndLeavesItsState) {
  struct Case {
    const char* name;
    TStrokePolygon polygon;
    bool filled;
  };
  const Case cases[] = {
      {"facing", Polygon({{-0.3f, -0.3f, 0}, {0.3f, -0.3f, 0}, {0.3f, 0.3f, 0}, {-0.3f, 0.3f, 0}}), true},
      {"culled", Polygon({{-0.3f, -0.3f, 0}, {-0.3f, 0.3f, 0}, {0.3f, 0.3f, 0}, {0.3f, -0.3f, 0}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The draw leaves its scaling of 1.5 in the matrix, so without this reset the second case
    // would be scaled by 2.25. The clear removes the first case's red pixels and depth.
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    TStrokeMesh mesh;
    // The empty and the single-point polygon go along to show that they raise no GL error and do
    // not disturb the square.
    mesh.polygons = {c.polygon, Polygon({}), Polygon({{0.9f, 0.9f, 0}})};
    DrawStrokeMesh(mesh, TVector(0.5f, 0, 0), TVector(0, 0.25f, 0), 1.0f);
    const std::vector<uint8_t> centre = oxu::test::ReadPixelsRGBA(32, 32, 1, 1);
    // Red 0.5 of the first vector reads back as about 128. The green of the second must not reach
    // this pixel.
    EXPECT_NEAR(centre[0], c.filled ? 128 : 0, 2);
    EXPECT_EQ(centre[1], 0);
    // Outside the square, scaled by 1.5 to +-0.45.
    EXPECT_EQ(oxu::test::ReadPixelsRGBA(4, 4, 1, 1)[0], 0);

    float modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(modelView[0], 1.5f);
    EXPECT_FLOAT_EQ(modelView[10], 1.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // glClear obeys the depth write mask, so a mask left off would keep old depth values in the
    // next frame.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_NO_GL_ERROR();
  }
}

}  // namespace
