/*
 * Checks how stroke polygons are read from text, merged into one pen path, sorted by height and
 * reversed. The reader tests turn the resulting points back into vertex numbers and compare these
 * with the faces in the text, with standard error captured so that the report is tested too. The
 * other tests build short lists by hand, change them in place and look at coordinates or tags. A
 * pen path keeps its pen size in z, where 0 means that the pen is lifted.
 */
#include "tools/TStrokePolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/TempDir.h"

namespace {

// Four vertices: numbers 1..4 name them in the expected face lists.
const std::string kVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\n";
// Has to hold the same coordinates in the same order as the text above, since a point is traced
// back to its vertex number through this table.
const TVector kVertexTable[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};

using Faces = std::vector<std::vector<int>>;

// Gives each point its vertex number, counted from 1, or 0 if it matches no vertex. The
// coordinates are small whole numbers, so == is exact. It also requires value and tag to be 0 in
// each polygon.
Faces FacesOf(const TStrokePolygonList& list) {
  Faces faces;
  for (const TStrokePolygon& polygon : list) {
    EXPECT_EQ(polygon.value, 0.0);
    EXPECT_EQ(polygon.tag, 0);
    std::vector<int> face;
    for (const TVector& p : polygon.points) {
      int number = 0;
      for (int v = 0; v < 4; ++v) {
        if (p.x == kVertexTable[v].x && p.y == kVertexTable[v].y && p.z == kVertexTable[v].z) number = v + 1;
      }
      face.push_back(number);
    }
    faces.push_back(face);
  }
  return faces;
}

TEST(TStrokePolygonTest, ReaderCases) {
  struct Case {
    const char* name;
    std::string text;
    Faces expected;
    const char* error;  // part of the one error line, or nullptr for none
  };
  // A face item is a number and the two characters after it, whatever they are: in "4/a" and "1bc"
  // they are "/a" and "bc". An item whose two characters are cut off is dropped, so "3/" at the
  // end is lost. With "1/1/1" the item takes "1/1", the next number would start at "/", and
  // reading stops with vertex 1 kept. Numbers outside 1..4 are skipped and counted, and reading
  // goes on. Without any face the list holds one empty polygon.
  const Case cases[] = {
      {"whole faces", kVertices + "s 1\nf 1// 2// 3//\nf 2// 4// 3//\n", {{1, 2, 3}, {2, 4, 3}}, nullptr},
      {"no final line end", kVertices + "s 1\nf 1// 2// 3//\nf 2// 4// 3//", {{1, 2, 3}, {2, 4, 3}}, nullptr},
      {"items across lines and any two characters", kVertices + "g x\nf 4/a\n1bc f 3//", {{4, 1}, {3}}, nullptr},
      {"first face right after the vertices", kVertices + "f 1// 2// 3//\nf 2// 4// 3//\n", {{1, 2, 3}, {2, 4, 3}}, nullptr},
      {"only face right after the vertices", kVertices + "f 4// 1//", {{4, 1}}, nullptr},
      {"other lines before the first face", kVertices + "vn 0 0 1\nvt 0.5 0.5\n# a comment f1\nusemtl m\nf 1// 4//\n",
       {{1, 4}}, nullptr},
      {"empty file", "", {{}}, "holds no faces"},
      {"no vertex", "hello stroke world\n", {{}}, "holds no faces"},
      {"no face", kVertices, {{}}, "holds no faces"},
      {"only item of the only face cut off", kVertices + "s 1\nf 4", {{}}, "holds no faces"},
      {"cut inside the last number", kVertices + "s 1\nf 1// 2// 3", {{1, 2}}, nullptr},
      {"cut right after the last number", kVertices + "s 1\nf 1// 2// 3 ", {{1, 2}}, nullptr},
      {"cut between the two characters", kVertices + "s 1\nf 1// 2// 3/", {{1, 2}}, nullptr},
      {"only item of the last face cut off", kVertices + "s 1\nf 1// 2// 3//\nf 4", {{1, 2, 3}, {}}, nullptr},
      {"signs and exponents", "v -1e0 +0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\ns 1\nf 2// 3//\n", {{2, 3}}, nullptr},
      {"numbers outside 1..V", kVertices + "s 1\nf 1// 9// 0// -2// 2//\n", {{1, 2}}, "3 face item(s) name no vertex of 1..4"},
      {"three numbers a corner", kVertices + "s 1\nf 1/1/1 2/2/2 3/3/3\nf 1// 2//\n", {{1}},
       "line 6: unreadable number; reading stopped there"},
      {"unreadable vertex", "v 0 0 0\nv 1 x 0\ns 1\nf 1// 1//\n", {{}}, "line 2: unreadable number; reading stopped there"},
      {"face without items", kVertices + "s 1\nf f 1// 2//\n", {{}}, "line 6: unreadable number; reading stopped there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with three polygons, so an expected list of one or two shows that the old content is
    // replaced, even when reading fails.
    TStrokePolygonList list(3);
    testing::internal::CaptureStderr();
    ParseStrokePolygons(list, c.text, "strokes.obj");
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FacesOf(list), c.expected);
    if (c.error) {
      // Searching backwards from position 0 finds the text only at the very start, so this tests
      // the prefix. Together with the count of line ends it requires one single report line for
      // each text.
      EXPECT_EQ(error.rfind("Stroke polygons: strokes.obj: ", 0), 0u) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

TEST(TStrokePolygonTest, VerticesKeepTheirCoordinates) {
  TStrokePolygonList list;
  // Everything stands on one line: items are told apart by their letters and not by line ends. The
  // face names vertex 2 first, so point 0 is (4, 5, 6) and point 1 is the first vertex, with 3e1
  // read as 30.
  ParseStrokePolygons(list, "v 0.5 -2.25 3e1 v 4 5 6 g f 2// 1//", "x");
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].points.size(), 2u);
  EXPECT_EQ(list[0].points[0].x, 4.0f);
  EXPECT_EQ(list[0].points[0].z, 6.0f);
  EXPECT_EQ(list[0].points[1].x, 0.5f);
  EXPECT_EQ(list[0].points[1].y, -2.25f);
  EXPECT_EQ(list[0].points[1].z, 30.0f);
}

TEST(TStrokePolygonTest, LoadReadsTheFileAndAMissingFileLeavesTheList) {
  oxu::test::TempDir dir;
  // The lines end in carriage return and line feed, and the carriage returns must not disturb the
  // numbers or the face items.
  const std::string path = dir.Write("strokes.txt", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 1 1 1\r\ns 1\r\nf 1// 2// 4//\r\n");
  TStrokePolygonList list(2);
  LoadStrokePolygons(list, path);
  EXPECT_EQ(FacesOf(list), (Faces{{1, 2, 4}}));

  testing::internal::CaptureStderr();
  // A file that cannot be opened leaves the list as the first load filled it, unlike an empty
  // text, which replaces it with one empty polygon.
  LoadStrokePolygons(list, dir.File("missing.txt"));
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FacesOf(list), (Faces{{1, 2, 4}}));
  EXPECT_EQ(error, "Stroke polygons: " + dir.File("missing.txt") + ": cannot be opened (No such file or directory)\n");
}

TStrokePolygon Polygon(std::vector<TVector> points) {
  TStrokePolygon p;
  p.points = std::move(points);
  return p;
}

TEST(TStrokePolygonTest, MergeLiftsThePenAtBothEndsOfLongSteps) {
  // The largest float below 0.4f. It is also below 0.4 as a double, so this case and the one with
  // 0.4f stand on either side of the limit with no float between them.
  const float below = std::nextafter(0.4f, 0.0f);
  struct Case {
    const char* name;
    TStrokePolygonList list;
    std::vector<TVector> expected;
  };
  // A step of 0.4 or more sets z to 0 at both its ends. In the second case the last step is the
  // root of 0.3^2 + 0.2^2, about 0.36, so the pen stays down. In the last case the first step of
  // 0.5 zeroes the middle z; the second is then 0.6 long in z and lifts as well, though with the
  // old z of 0.3 it would have been only 0.3.
  const Case cases[] = {
      {"empty list", {}, {}},
      // The length is taken in all three components, pen size included.
      {"short steps keep every z", {Polygon({{0, 0, 1}, {0.3f, 0, 1}}), Polygon({{0.3f, 0.3f, 1.2f}})},
       {{0, 0, 1}, {0.3f, 0, 1}, {0.3f, 0.3f, 1.2f}}},
      {"a step long only in z", {Polygon({{0, 0, 1}, {0, 0, 1.5f}})}, {{0, 0, 0}, {0, 0, 0}}},
      {"a step just under 0.4 keeps the pen down", {Polygon({{0, 0, 1}, {below, 0, 1}})}, {{0, 0, 1}, {below, 0, 1}}},
      // The single-precision length 0.4f is above 0.4 as a double.
      {"a step of 0.4f lifts it", {Polygon({{0, 0, 1}, {0.4f, 0, 1}})}, {{0, 0, 0}, {0.4f, 0, 0}}},
      {"a long step between polygons", {Polygon({{0, 0, 0.2f}, {0.1f, 0, 0.2f}}), Polygon({{2, 0, 0.2f}, {2.1f, 0, 0.2f}})},
       {{0, 0, 0.2f}, {0.1f, 0, 0}, {2, 0, 0}, {2.1f, 0, 0.2f}}},
      // The first step zeroes the middle z, which makes the second step long too.
      {"lifts carry into the next step", {Polygon({{0, 0, 0.3f}, {0.5f, 0, 0.3f}, {0.5f, 0, 0.6f}})},
       {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStrokePolygonList list = c.list;
    MergeStrokePolygons(list);
    // The result is one polygon whatever went in; an empty list becomes one polygon without
    // points.
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].points.size(), c.expected.size());
    for (size_t k = 0; k < c.expected.size(); ++k) {
      EXPECT_EQ(list[0].points[k].x, c.expected[k].x) << k;
      EXPECT_EQ(list[0].points[k].y, c.expected[k].y) << k;
      EXPECT_EQ(list[0].points[k].z, c.expected[k].z) << k;
    }
  }
}

TEST(TStrokePolygonTest, SortPutsHigherFirstAndPolygonsWithoutHeightLast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Only the first point's y counts, so the polygon with 3 and -9 ranks as 3. The empty and the
  // NaN polygon have no height to compare; their tags show that they end up last and in their old
  // order.
  TStrokePolygonList list = {Polygon({{0, 1, 0}}), Polygon({}),           Polygon({{0, 3, 0}, {0, -9, 0}}),
                             Polygon({{0, nan, 0}}), Polygon({{0, 2, 0}}), Polygon({{5, 3.5f, 0}})};
  list[1].tag = 11;
  list[3].tag = 13;
  SortStrokePolygons(list);
  ASSERT_EQ(list.size(), 6u);
  const float heights[] = {3.5f, 3, 2, 1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(list[k].points[0].y, heights[k]) << k;
  EXPECT_EQ(list[4].tag, 11);
  EXPECT_EQ(list[5].tag, 13);

  // A long list with many equal heights and NaNs sorts without reading outside it.
  TStrokePolygonList many;
  // Each seventh height is NaN and the rest repeat 0 to 4. Under a plain comparison NaN would tie
  // with 2 and with 1 although 2 and 1 do not tie, which breaks the ordering std::sort requires
  // and can make it run past the ends.
  for (int k = 0; k < 500; ++k) many.push_back(k % 7 == 0 ? Polygon({{0, nan, 0}}) : Polygon({{0, static_cast<float>(k % 5), 0}}));
  SortStrokePolygons(many);
  for (size_t k = 1; k < many.size(); ++k) EXPECT_FALSE(StrokePolygonHigher(many[k], many[k - 1])) << k;
}

TEST(TStrokePolygonTest, HigherComparesFirstPointsStrictly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    TStrokePolygon a, b;
    bool expected;
  };
  // Strictly greater, by the y of the first point: equal heights give false even if x differs, and
  // a later point at 9 changes nothing. NaN or a missing point on either side gives false in both
  // directions.
  const Case cases[] = {
      {Polygon({{0, 2, 0}}), Polygon({{0, 1, 0}}), true},
      {Polygon({{0, 1, 0}}), Polygon({{0, 2, 0}}), false},
      {Polygon({{0, 1, 0}}), Polygon({{9, 1, 0}}), false},
      {Polygon({{0, 1, 0}, {0, 9, 0}}), Polygon({{0, 5, 0}}), false},
      {Polygon({{0, nan, 0}}), Polygon({{0, 1, 0}}), false},
      {Polygon({{0, 1, 0}}), Polygon({{0, nan, 0}}), false},
      {Polygon({}), Polygon({{0, 1, 0}}), false},
      {Polygon({{0, 1, 0}}), Polygon({}), false},
  };
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(StrokePolygonHigher(cases[k].a, cases[k].b), cases[k].expected) << k;
}

TEST(TStrokePolygonTest, ReverseExchangesFromBothEnds) {
  // Lengths 0 and 1 have nothing to exchange, 2 is a single exchange, and 5 has a middle polygon
  // that stays. The tag must travel with its polygon: for 5, tag 0 ends at index 4 and tag 2 stays
  // at index 2.
  for (int n : {0, 1, 2, 5}) {
    TStrokePolygonList list;
    for (int k = 0; k < n; ++k) {
      list.push_back(Polygon({{static_cast<float>(k), 0, 0}}));
      list.back().tag = k;
    }
    ReverseStrokePolygons(list);
    ASSERT_EQ(list.size(), static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) EXPECT_EQ(list[k].tag, n - 1 - k) << n;
  }
}

}  // namespace
