// The frame-rate graph: how a log's curve is smoothed for drawing, the grid's colours and camera,
// and the scene played in process over the generated logs, its view following pointer and wheel.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/Data_Interface.h"
#include "prototypes/Part_FpsGraph.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

TSpline Log(int lines) {
  TSpline curve;
  for (int i = 0; i < lines; ++i) curve.AddPoint(TVector(0.1f * i, 60 + std::sin(0.3f * i) * 5, 0));
  return curve;
}

TEST(FpsGraphRules, PointCountsOfTheSmoothedCurves) {
  // The counts fit one pattern: fewer than 4 points stay as they are, otherwise a quarter remain
  // (15 gives 3), and 4 or more of those become 32 each, so 100 gives 25 and then 800.
  const struct {
    int lines, points;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 1}, {7, 1}, {8, 2}, {15, 3}, {16, 128}, {100, 800}};
  for (const auto& c : cases) {
    TSpline curve = Log(c.lines);
    Part_FpsGraph::SmoothForGraph(curve);
    EXPECT_EQ(curve.count, c.points) << c.lines << " lines";
    EXPECT_EQ(curve.points.size(), static_cast<size_t>(c.points)) << c.lines << " lines";
    EXPECT_FALSE(curve.closed);
  }
  // An open curve is not pulled back to its start: the smoothed log still ends near its last time.
  TSpline curve = Log(100);
  Part_FpsGraph::SmoothForGraph(curve);
  EXPECT_NEAR(curve.points.front().x, 0.0f, 0.2f);
  // The raw log ends at x = 9.9; a curve closed on itself would end back near 0.
  EXPECT_GT(curve.points.back().x, 9.0f);
}

TEST(FpsGraphRules, GridColoursAndCamera) {
  for (int i = 0; i < 100; ++i) {
    const bool orange = Part_FpsGraph::HorizontalLineColour(i).y > 0;
    EXPECT_EQ(orange, i == 40) << i;
  }
  EXPECT_GT(Part_FpsGraph::VerticalLineColour(20).x, Part_FpsGraph::VerticalLineColour(10).x);
  EXPECT_GT(Part_FpsGraph::VerticalLineColour(30).x, Part_FpsGraph::VerticalLineColour(31).x);
  EXPECT_EQ(Part_FpsGraph::VerticalLineColour(40).x, Part_FpsGraph::VerticalLineColour(0).x);
  const TVector centre = Part_FpsGraph::ViewCentre(0, 0);
  EXPECT_EQ(centre.x, 50.0f);
  EXPECT_EQ(centre.y, 50.0f);
  EXPECT_EQ(Part_FpsGraph::ViewDistance(0), 70.0f);
  // Each pointer unit shifts the centre by 25 the opposite way: 50 - 25 * 1 = 25 and 50 + 25 * 2 =
  // 100.
  EXPECT_EQ(Part_FpsGraph::ViewCentre(1, -2).x, 25.0f);
  EXPECT_EQ(Part_FpsGraph::ViewCentre(1, -2).y, 100.0f);
}

TEST(FpsGraphScene, PlotsTheLogsAndFollowsPointerAndWheel) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  Part_FpsGraph graph;
  stage.Load(&graph);
  for (const TSpline* curve : {&graph.curve1, &graph.curve2, &graph.curve3}) EXPECT_GT(curve->count, 100);
  oxu::test::TakeGLErrors();
  stage.Frame();
  const cv::Mat still = stage.Picture();
  engine.MouseX2 = 0.8f;
  engine.Wheel = 0.6f;
  const std::string out = stage.Frame();
  const cv::Mat moved = stage.Picture();
  // Reset before the ASSERT below, which leaves the test on failure and would hand this input to
  // later tests.
  engine.MouseX2 = 0;
  engine.Wheel = 0;
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  ASSERT_TRUE(oxu::test::HasContent(still));
  EXPECT_GT(oxu::test::MeanDifference(still, moved), 0.5);
  EXPECT_NE(out.find("0.8\n"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(engine.Aux[0], graph.time);
}

TEST(FpsGraphScene, MissingLogsGiveEmptyCurvesAndTheGridStillShows) {
  PrototypeStage& stage = PrototypeStage::Get();
  ASSERT_TRUE(stage.Ready()) << stage.StartOutput();
  const std::filesystem::path temp = stage.Root() / "c" / "temp";
  std::filesystem::rename(temp, stage.Root() / "c" / "temp.kept");
  Part_FpsGraph graph;
  testing::internal::CaptureStderr();
  stage.Load(&graph);
  const std::string err = testing::internal::GetCapturedStderr();
  // The folder returns before anything is checked, so later tests find the logs again whatever the
  // outcome here.
  std::filesystem::rename(stage.Root() / "c" / "temp.kept", temp);
  EXPECT_NE(err.find("2.fps"), std::string::npos) << err;
  EXPECT_EQ(graph.curve1.count + graph.curve2.count + graph.curve3.count, 0);
  stage.Frame();
  EXPECT_TRUE(oxu::test::HasContent(stage.Picture()));
}

}  // namespace
