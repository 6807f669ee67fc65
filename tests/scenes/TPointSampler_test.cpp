// The lidar scanner: its view paths and hit rules, and real scans of tiny meshes on the GL context
// (a floor at a known height: every kept point lies on it, the same mesh gives the same points, an
// empty mesh gives none).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/TMesh.h"
#include "platform/Random.h"
#include "render/PointBuffer.h"
#include "scenes/TPointSampler.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GLTest;

TEST(ScanViewAt, TurningPathRepeatsItsFirstViewAndMovesForTheSecondTurn) {
  struct Case {
    int view;
    TVector eye;
    TVector centre;
  } cases[] = {
      {0, {0, 5, 10}, {0, 0, 20}},
      {30, {0, 5, 10}, {0, 0, 20}},  // a whole turn: the direction of view 0 again
      {15, {0, 5, 10}, {0, 0, -20}},
      {31, {0, 5, 2}, {20 * std::sin(6.2831855f * 31 / 30), 0, 20 * std::cos(6.2831855f * 31 / 30) - 8}},
      {45, {0, 5, 2}, {0, 0, -28}},
  };
  for (const Case& c : cases) {
    const ScanView v = ScanViewAt(ScanPath::Turning, c.view);
    SCOPED_TRACE(c.view);
    EXPECT_FLOAT_EQ(v.eye.x, c.eye.x);
    EXPECT_FLOAT_EQ(v.eye.y, c.eye.y);
    EXPECT_FLOAT_EQ(v.eye.z, c.eye.z);
    EXPECT_NEAR(v.centre.x, c.centre.x, 1e-4);
    EXPECT_NEAR(v.centre.y, c.centre.y, 1e-4);
    EXPECT_NEAR(v.centre.z, c.centre.z, 1e-4);
  }
}

TEST(ScanViewAt, DrivingPathRunsDownBothLinesLookingAlongZ) {
  struct Case {
    int view;
    TVector eye;
  } cases[] = {{0, {0, 3, 100}}, {15, {0, 3, 0}}, {30, {0, 3, -100}}, {31, {20, 3, 100 - 200.0f / 30}}, {59, {20, 3, -93.333336f}}};
  for (const Case& c : cases) {
    const ScanView v = ScanViewAt(ScanPath::Driving, c.view);
    SCOPED_TRACE(c.view);
    EXPECT_FLOAT_EQ(v.eye.x, c.eye.x);
    EXPECT_FLOAT_EQ(v.eye.y, c.eye.y);
    EXPECT_NEAR(v.eye.z, c.eye.z, 1e-4);
    EXPECT_FLOAT_EQ(v.centre.x, v.eye.x);
    EXPECT_FLOAT_EQ(v.centre.z, v.eye.z + 3);
  }
}

TEST(IsScanHit, BackgroundAndCoordinatePlanesAreNoHits) {
  struct Case {
    float texel[4];
    bool hit;
  } cases[] = {
      {{0, 0, 0, 0}, false},          {{1, 2, 3, 1}, true},         {{-1, -2, -3, 0}, true},
      {{0.0005f, 2, 3, 1}, false},    {{1, -0.0009f, 3, 1}, false}, {{1, 2, 0.001f, 1}, false},
      {{0.0011f, 0.0011f, -0.0011f, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.texel[0] << " " << c.texel[1] << " " << c.texel[2]);
    EXPECT_EQ(IsScanHit(c.texel, false), c.hit);
  }
  // 0.001f lies just above 0.001 in double precision: the two forms differ only there.
  const float edge[4] = {0.001f, 1, 1, 0};
  EXPECT_FALSE(IsScanHit(edge, false));
  EXPECT_TRUE(IsScanHit(edge, true));
}

TEST(KeepScanHit, NearSurfacesAreThinnedHarderThanFarOnes) {
  const TVector eye(0, 5, 10);
  const float atEye[4] = {0.01f, 5, 10, 1};
  const float far[4] = {0.01f, 5, 30, 1};
  int nearKept = 0, farKept = 0;
  oxu::SeedRandom(7);
  for (int i = 0; i < 3000; ++i) nearKept += KeepScanHit(KeepRule::ThinNear, atEye, eye);
  oxu::SeedRandom(7);
  for (int i = 0; i < 3000; ++i) farKept += KeepScanHit(KeepRule::ThinNear, far, eye);
  // 1 in 103 against 1 in 3.
  EXPECT_GT(nearKept, 0);
  EXPECT_LT(nearKept * 10, farKept);
  EXPECT_NEAR(farKept, 1000, 150);
}

TEST(KeepScanHit, EachRuleKeepsExactlyTheDrawsItsDivisorDivides) {
  struct Case {
    KeepRule rule;
    float distance;  // of the hit from the eye
    int divisor;     // the rule keeps a draw exactly when it is a multiple of this
  } cases[] = {
      {KeepRule::ThinNear, 12.0f, 3}, {KeepRule::ThinNear, 10.0f, 3},   {KeepRule::ThinNear, 0.0f, 103},
      {KeepRule::ThinNear, 5.0f, 28}, {KeepRule::ThinNear, 9.5f, 3},    {KeepRule::OneInThree, 0.0f, 3},
      {KeepRule::OneInTen, 0.0f, 10}, {KeepRule::OneInTen, 20.0f, 10},
  };
  const TVector eye(1, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.rule) << " at " << c.distance);
    const float texel[4] = {1, 2, 3 + c.distance, 1};
    oxu::SeedRandom(5);
    std::vector<int> draws(400);
    for (int& d : draws) d = oxu::NextRandom();
    oxu::SeedRandom(5);
    for (int d : draws) ASSERT_EQ(KeepScanHit(c.rule, texel, eye), d % c.divisor == 0) << "draw " << d;
  }
}

// A floor of two triangles at height y = -2, 80 units square around the scanner.
constexpr float kFloorHeight = -2.0f;
const char kFloor[] =
    "o floor\nv -40 -2 -40\nv 40 -2 -40\nv 40 -2 40\nv -40 -2 40\n"
    "f 1 3 2\nf 1 4 3\n";

class TPointSamplerGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    sampler.Init(64);
    floor.mirrorVertices = 0;  // as a file load does
    ASSERT_TRUE(floor.LoadObjText(kFloor, sizeof(kFloor) - 1, "floor.obj", false));
  }
  std::vector<float> Scan(TMesh* mesh) {
    PointBuffer out;
    sampler.ScanMesh(mesh, out);
    EXPECT_EQ(static_cast<size_t>(out.count) * 4, sampler.points.size());
    std::vector<float> kept(static_cast<size_t>(out.count) * 4);
    if (out.count > 0) {
      glBindBuffer(GL_ARRAY_BUFFER, out.vbo);
      glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kept.size() * 4), kept.data());
      glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return kept;
  }
  TPointSampler sampler;
  TMesh floor;
};

TEST_F(TPointSamplerGL, EveryKeptPointOfAFloorLiesOnIt) {
  const std::vector<float> kept = Scan(&floor);
  ASSERT_FALSE(kept.empty());
  for (size_t p = 0; p < kept.size(); p += 4) {
    ASSERT_NEAR(kept[p + 1], kFloorHeight, 1e-3) << "point " << p / 4;
    ASSERT_GT(std::fabs(kept[p]), 0.001f);
    ASSERT_GT(std::fabs(kept[p + 2]), 0.001f);
    ASSERT_LE(std::fabs(kept[p]), 40.001f);
    ASSERT_LE(std::fabs(kept[p + 2]), 40.001f);
    ASSERT_NEAR(kept[p + 3], 1.0f, 1e-3);  // a floor returns the full strength
  }
}

// Every fragment the floor covers holds its position in the last view's read-back, for the
// lidar-tree scene's program and the prototypes' one: down each column the covered texels run
// without a gap from the bottom row up to the floor's far edge, and most rows see the floor.
TEST_F(TPointSamplerGL, TheScanProgramWritesEveryCoveredFragment) {
  ScanOptions prototype;
  prototype.programFolder = "../shaders/lidar/";
  prototype.setIsBlack = false;
  prototype.reflectionIsFloat = true;
  const ScanOptions programs[] = {ScanOptions(), prototype};
  for (const ScanOptions& options : programs) {
    SCOPED_TRACE(options.programFolder);
    TPointSampler scanner;
    scanner.Init(64, options);
    PointBuffer out;
    scanner.ScanMesh(&floor, out);
    const int size = scanner.size;
    int coveredRows = 0;
    for (int y = 0; y < size; ++y) {
      bool any = false;
      for (int x = 0; x < size; ++x) any = any || scanner.readBack[4 * (y * size + x) + 1] != 0.0f;
      coveredRows += any;
    }
    EXPECT_GT(coveredRows, size / 3);
    for (int x = 0; x < size; ++x) {
      int top = -1, covered = 0;
      for (int y = 0; y < size; ++y) {
        const float* texel = &scanner.readBack[4 * (y * size + x)];
        if (texel[1] == 0.0f) continue;
        ASSERT_NEAR(texel[1], kFloorHeight, 1e-3) << "column " << x << ", row " << y;
        top = y;
        ++covered;
      }
      ASSERT_EQ(covered, top + 1) << "column " << x << " has rows the floor covers but the scan left empty";
    }
  }
}

TEST_F(TPointSamplerGL, TheSameMeshGivesTheSamePointsWhateverRanBefore) {
  const std::vector<float> first = Scan(&floor);
  oxu::SeedRandom(99);
  oxu::NextRandom();
  const std::vector<float> second = Scan(&floor);
  EXPECT_EQ(first, second);
}

TEST_F(TPointSamplerGL, AnEmptyMeshGivesNoPoints) {
  TMesh empty;
  EXPECT_TRUE(Scan(&empty).empty());
  EXPECT_TRUE(Scan(nullptr).empty());
}

TEST_F(TPointSamplerGL, AnimatedScanGivesEachFrameItsOwnPoints) {
  // Frame k draws the floor shifted k units down: each buffer's points lie at its own height.
  PointBuffer outs[2];
  const ScanView view{{0, 0, -1}, {0, -1, 3}};
  sampler.ScanAnimated(
      view, 55.0f,
      [&](int frame, TShader& program) {
        float local[16] = {1, 0, 0, 0, 0, 1, 0, static_cast<float>(-frame), 0, 0, 1, 0, 0, 0, 0, 1};
        program.SetMat4("Local", local);
        floor.Draw(-1);
      },
      outs, 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_GT(outs[k].count, 0);
    std::vector<float> kept(static_cast<size_t>(outs[k].count) * 4);
    glBindBuffer(GL_ARRAY_BUFFER, outs[k].vbo);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kept.size() * 4), kept.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (size_t p = 0; p < kept.size(); p += 4) ASSERT_NEAR(kept[p + 1], kFloorHeight - k, 1e-3);
  }
}

TEST_F(TPointSamplerGL, AProgramWithAFloatReflectionScansWithoutGLErrorsAndFillsThePreview) {
  // The prototype lidar programs declare "IsReflection" a float and no "IsBlack"; the preview gets
  // the low bytes of every visited texel's position (the floor's y = -2 gives 254).
  ScanOptions options;
  options.programFolder = "../shaders/lidar/";
  options.setIsBlack = false;
  options.reflectionIsFloat = true;
  options.doublePrecisionHits = true;
  options.writePreview = true;
  TPointSampler lidar;
  lidar.Init(64, options);
  while (glGetError() != GL_NO_ERROR) {
  }
  PointBuffer out;
  lidar.ScanMesh(&floor, out);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_GT(out.count, 0);
  int floorPixels = 0;
  for (int r = 0; r < lidar.preview.rows; ++r)
    for (int c = 0; c < lidar.preview.cols; ++c) floorPixels += lidar.preview.at<cv::Vec3b>(r, c)[1] == 254;
  EXPECT_GT(floorPixels, 0);
}

}  // namespace
