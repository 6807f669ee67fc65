#include "tools/TubePolygons.h"

#include <gtest/gtest.h>

namespace {

// count points along a line from the origin, step (dx, dy, dz).
TSpline Line(int count, TVector step = TVector(1, 0, 0)) {
  TSpline curve;
  for (int k = 0; k < count; ++k) curve.AddPoint(step * static_cast<float>(k));
  return curve;
}

using Builder = void (*)(TStrokePolygonList&, const TSpline&, int);

TEST(TubePolygonsTest, QuadCountsArePiecesTimesSegments) {
  struct Case {
    int points, segments;
    size_t quads;
  };
  const Case cases[] = {{5, 4, 12}, {3, 1, 1}, {3, 7, 7}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {6, 0, 0}, {6, -3, 0}};
  for (Builder build : {BuildTubePolygons, BuildRoundTubePolygons}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.points << " points, " << c.segments << " segments");
      TStrokePolygonList list(9);
      build(list, Line(c.points), c.segments);
      ASSERT_EQ(list.size(), c.quads);
      for (const TStrokePolygon& quad : list) {
        EXPECT_EQ(quad.points.size(), 4u);
        EXPECT_EQ(quad.value, 0.0);
        EXPECT_EQ(quad.tag, 0);
      }
    }
  }
}

// Along +x the start frame has N = (0, 0, -1) and B = (0, -1, 0): with four segments, quad 0 starts at
// angle 0 (offset rN along N) and quad 1 at a quarter turn (offset rB along B).
TEST(TubePolygonsTest, RingRadiiPieceByPiece) {
  struct Case {
    Builder build;
    const char* name;
    std::vector<std::pair<float, float>> radii;  // (rN, rB) of pieces 0, 1, ...
  };
  const Case cases[] = {
      {BuildTubePolygons,
       "ribbon",
       {{0.42f, 0.32f}, {0.34f, 0.26f}, {0.30f, 0.20f}, {0.22f, 0.14f}, {0.18f, 0.08f}, {0.10f, 0.02f}}},
      {BuildRoundTubePolygons,
       "round",
       {{0.0108f, 0.0108f},
        {0.0275625f, 0.0275625f},
        {0.10125f, 0.10125f},
        {0.0703125f, 0.0703125f},
        {0.0135f, 0.0135f},
        {0.0253125f, 0.0253125f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSpline curve = Line(8);
    TStrokePolygonList list;
    c.build(list, curve, 4);
    ASSERT_EQ(list.size(), 6u * 4u);
    for (size_t i = 0; i < c.radii.size(); ++i) {
      const TVector& p0 = curve.points[i];
      const TVector alongN = list[4 * i].points[0] - p0;
      const TVector alongB = list[4 * i + 1].points[0] - p0;
      EXPECT_NEAR(alongN.z, -c.radii[i].first, 1e-6) << i;
      EXPECT_NEAR(alongN.x, 0.0f, 1e-6) << i;
      EXPECT_NEAR(alongN.y, 0.0f, 1e-6) << i;
      EXPECT_NEAR(alongB.y, -c.radii[i].second, 1e-6) << i;
      EXPECT_NEAR(alongB.z, 0.0f, 1e-6) << i;
    }
  }
}

TEST(TubePolygonsTest, PiecesStopShortOfTheNextPoint) {
  const std::pair<Builder, float> cases[] = {{BuildTubePolygons, 0.7f}, {BuildRoundTubePolygons, 0.9f}};
  for (const auto& [build, factor] : cases) {
    SCOPED_TRACE(factor);
    const TSpline curve = Line(4, TVector(0, 2, 0));
    TStrokePolygonList list;
    build(list, curve, 2);
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
      // Quad 0 spans the angles 0 and a half turn: its end corners are opposite across the end ring.
      const TStrokePolygon& quad = list[2 * i];
      const TVector endCentre = (quad.points[1] + quad.points[2]) * 0.5f;
      const TVector expected = curve.points[i] + (curve.points[i + 1] - curve.points[i]) * factor;
      EXPECT_NEAR(endCentre.x, expected.x, 1e-5);
      EXPECT_NEAR(endCentre.y, expected.y, 1e-5);
      EXPECT_NEAR(endCentre.z, expected.z, 1e-5);
      const TVector startCentre = (quad.points[0] + quad.points[3]) * 0.5f;
      EXPECT_NEAR(startCentre.y, curve.points[i].y, 1e-5);
    }
  }
}

TEST(TubePolygonsTest, DegenerateRingsCollapse) {
  for (Builder build : {BuildTubePolygons, BuildRoundTubePolygons}) {
    // One segment: the quad's two angles are 0 and a full turn, so it folds onto a line.
    TStrokePolygonList list;
    build(list, Line(3), 1);
    ASSERT_EQ(list.size(), 1u);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(list[0].points[0].Component(axis), list[0].points[3].Component(axis), 1e-6);
      EXPECT_NEAR(list[0].points[1].Component(axis), list[0].points[2].Component(axis), 1e-6);
    }
    // A segment along the up vector has no frame: every ring point is its centre.
    const TSpline up = Line(3, TVector(0, 0, 1));
    build(list, up, 3);
    ASSERT_EQ(list.size(), 3u);
    for (const TStrokePolygon& quad : list) {
      EXPECT_FLOAT_EQ(quad.points[0].z, 0.0f);
      EXPECT_FLOAT_EQ(quad.points[0].x, 0.0f);
      EXPECT_FLOAT_EQ(quad.points[0].y, 0.0f);
      EXPECT_FLOAT_EQ(quad.points[3].z, 0.0f);
    }
  }
}

}  // namespace
