// The occlusion baker: its view directions and pixel rule, and real bakes of a tiny cloud on the GL
// context (a point inside a closed shell is seen by no view: it gets occlusion 0 and a zero
// direction, while the shell's points see the sky from their own side).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "platform/Random.h"
#include "scenes/TAOBaker.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GLTest;

TEST(AOPixel, OutermostPixelsAreTestedAgainstTheNextOneIn) {
  struct Case {
    double ndc;
    int extent;
    int pixel;
  } cases[] = {{-1.0, 64, 1}, {-5.0, 64, 1}, {0.0, 64, 32}, {0.999, 64, 62}, {1.0, 64, 62}, {9.0, 64, 62}, {-0.99, 64, 1}};
  for (const Case& c : cases) EXPECT_EQ(AOPixel(c.ndc, c.extent), c.pixel) << c.ndc;
}

TEST(AOViewOffset, ViewsStandOnTheSphereOfTheBoxAndUpperViewsLookDown) {
  oxu::SeedRandom(42342);
  const double r = 3.0;
  for (int pass = 0; pass < 200; ++pass) {
    SCOPED_TRACE(pass);
    const bool upper = pass <= 100;
    const TVector d = AOViewOffset(true, false, pass, 100.0f, r);
    EXPECT_NEAR(d.Length(), r, 1e-4);
    if (upper) {
      EXPECT_GE(d.y, -1e-6);
    }
  }
}

TEST(AOViewOffset, JitteredUpperViewsStayNearTheDiagonal) {
  oxu::SeedRandom(42342);
  for (int pass = 0; pass < 100; ++pass) {
    const TVector d = AOViewOffset(true, true, pass, 99.0f, 1.0);
    SCOPED_TRACE(pass);
    // normalize(1, 1 + e2, e1) with |e1|, |e2| <= 0.2.
    EXPECT_NEAR(d.Length(), 1.0, 1e-5);
    EXPECT_GT(d.x, 0);
    EXPECT_LE(std::fabs(d.y / d.x - 1), 0.2 + 1e-5);
    EXPECT_LE(std::fabs(d.z / d.x), 0.2 + 1e-5);
  }
}

TEST(AOViewOffset, FixedViewsStandOneUnitFromTheCentreWhateverTheBoxAndTurnSlowly) {
  struct Case {
    int pass;
    double radius;
  };
  for (const Case c : {Case{0, 2.0}, Case{0, 0.25}, Case{5000, 40.0}}) {
    SCOPED_TRACE(c.pass);
    const TVector d = AOViewOffset(false, false, c.pass, 0, c.radius);
    const double a = static_cast<float>(0.0002 * c.pass);
    const double x = std::sin(a), y = 5 * a + 2, z = std::cos(a), length = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(d.x, x / length, 1e-6);
    EXPECT_NEAR(d.y, y / length, 1e-6);
    EXPECT_NEAR(d.z, z / length, 1e-6);
  }
}

// A closed shell of points on the unit sphere (a Fibonacci lattice), every point valued 1, and one
// point valued 1 at its centre.
std::unique_ptr<TPointCloud> ShellWithCentre(int shellPoints) {
  auto cloud = std::make_unique<TPointCloud>();
  cloud->count = shellPoints + 1;
  cloud->points = std::make_unique<float[]>(4 * static_cast<size_t>(cloud->count));
  cloud->colours = std::make_unique<float[]>(3 * static_cast<size_t>(cloud->count));
  const double golden = 3.14159265358979 * (3 - std::sqrt(5.0));
  for (int i = 0; i < shellPoints; ++i) {
    const double y = 1 - 2 * (i + 0.5) / shellPoints, ring = std::sqrt(1 - y * y), a = golden * i;
    float* p = &cloud->points[4 * static_cast<size_t>(i)];
    p[0] = static_cast<float>(ring * std::cos(a));
    p[1] = static_cast<float>(y);
    p[2] = static_cast<float>(ring * std::sin(a));
    p[3] = 1;
  }
  float* centre = &cloud->points[4 * static_cast<size_t>(shellPoints)];
  centre[0] = centre[1] = centre[2] = 0;
  centre[3] = 1;
  cloud->bbMin = TVector(-1, -1, -1);
  cloud->bbMax = TVector(1, 1, 1);
  return cloud;
}

class TAOBakerGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    program.Load("../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp");
    baker.Init(64, 0);
  }
  TShader program;
  TAOBaker baker;
};

TEST_F(TAOBakerGL, AHiddenPointSeesLessThanTheShellAroundIt) {
  constexpr int kShell = 300;  // closed at the program's point sizes on a 64-pixel target
  auto cloud = ShellWithCentre(kShell);
  cloud->Upload();
  ASSERT_TRUE(baker.Bake(&program, cloud.get(), true, 24, -1, 0, 0.5f));

  // The centre: seen by no view, so no direction (not a division by zero) and nothing left of its
  // value.
  EXPECT_EQ(cloud->hits[kShell], 0);
  EXPECT_EQ(cloud->occlusion[kShell], 0.0f);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(cloud->colours[3 * kShell + c], 0.0f);
  EXPECT_EQ(cloud->points[4 * kShell + 3], 0.0f);

  double shellOcclusion = 0;
  int facingOut = 0, seen = 0;
  for (int i = 0; i < kShell; ++i) {
    const float* p = &cloud->points[4 * static_cast<size_t>(i)];
    const float* d = &cloud->colours[3 * static_cast<size_t>(i)];
    shellOcclusion += cloud->occlusion[i];
    ASSERT_FLOAT_EQ(p[3], cloud->occlusion[i]) << "a point valued 1 keeps its occlusion";
    ASSERT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]));
    if (cloud->hits[i] > 0) {
      ++seen;
      facingOut += d[0] * p[0] + d[1] * p[1] + d[2] * p[2] > 0;
    }
  }
  EXPECT_GT(shellOcclusion / kShell, 0.1);
  ASSERT_GT(seen, kShell * 3 / 4);
  // The views that see a shell point stand on its side of the shell.
  EXPECT_GT(facingOut, seen * 9 / 10);
}

TEST_F(TAOBakerGL, APointValuedZeroKeepsHalfItsOcclusion) {
  auto cloud = ShellWithCentre(2000);
  for (int i = 0; i < cloud->count; ++i) cloud->points[4 * static_cast<size_t>(i) + 3] = 0;
  cloud->Upload();
  ASSERT_TRUE(baker.Bake(&program, cloud.get(), true, 6, -1, 0, 0.5f));
  for (int i = 0; i < cloud->count; ++i)
    ASSERT_FLOAT_EQ(cloud->points[4 * static_cast<size_t>(i) + 3], cloud->occlusion[i] * 0.5f) << i;
}

TEST_F(TAOBakerGL, NothingToBakeChangesNothing) {
  TPointCloud empty;
  EXPECT_FALSE(baker.Bake(&program, &empty, true, 6, -1, 0, 0.5f));
  EXPECT_EQ(empty.occlusion, nullptr);

  auto cloud = ShellWithCentre(10);
  cloud->Upload();
  EXPECT_FALSE(baker.Bake(&program, cloud.get(), true, 0, -1, 0, 0.5f));
  EXPECT_EQ(cloud->occlusion, nullptr);
  EXPECT_EQ(cloud->points[3], 1.0f);
}

TEST_F(TAOBakerGL, ACloudGatheredInOneSpotIsStillSeen) {
  // All points at one place: the box has no extent, and the views keep a unit one.
  auto cloud = std::make_unique<TPointCloud>();
  cloud->count = 1;
  cloud->points = std::make_unique<float[]>(4);
  cloud->points[0] = cloud->points[1] = cloud->points[2] = 2;
  cloud->points[3] = 1;
  cloud->bbMin = cloud->bbMax = TVector(2, 2, 2);
  cloud->Upload();
  ASSERT_TRUE(baker.Bake(&program, cloud.get(), true, 4, -1, 0, 0.5f));
  EXPECT_EQ(cloud->hits[0], 4);
  EXPECT_FLOAT_EQ(cloud->occlusion[0], 1.0f);
}

}  // namespace

namespace {

// A closed unit cube: eight corners, twelve triangles.
constexpr char kCube[] =
    "o cube\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 4 7 3\nf 4 8 7\n"
    "f 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

// Every (group, vertex) occlusion value of the mesh, in order.
std::vector<float> Occlusion(const TMesh& mesh) {
  std::vector<float> values;
  for (int gi = 0; gi < mesh.groupCount; ++gi)
    for (int k = 0; k < mesh.groups[gi].vertexCount; ++k) values.push_back(mesh.groups[gi].vertexValues[k]);
  return values;
}

class TAOBakerMeshGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(cube.LoadObjText(kCube, sizeof(kCube) - 1, "cube.obj", true));
    ASSERT_GT(cube.groupCount, 0);
    baker.Init(64, 0);
  }
  TMesh cube;
  TAOBaker baker;
};

TEST_F(TAOBakerMeshGL, FiveViewsGiveStepsOfOneFifthAndRepeat) {
  // Garbage where the bake must clear first.
  for (int gi = 0; gi < cube.groupCount; ++gi)
    for (int k = 0; k < cube.groups[gi].vertexCount; ++k) {
      cube.groups[gi].vertexValues[k] = 7;
      for (int c = 0; c < 3; ++c) cube.groups[gi].aoDirectionSum[3 * k + c] = 9;
    }
  ASSERT_TRUE(baker.Bake(&cube, true, 5, -1, true, 0.7f));
  const std::vector<float> first = Occlusion(cube);
  ASSERT_FALSE(first.empty());
  float largest = 0;
  for (float v : first) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_NEAR(v * 5, std::round(v * 5), 1e-5) << v;
    largest = std::max(largest, v);
  }
  // Some corner is the surface seen at its pixel in some view.
  EXPECT_GT(largest, 0.0f);
  for (int gi = 0; gi < cube.groupCount; ++gi)
    for (int k = 0; k < cube.groups[gi].vertexCount; ++k) {
      const float* c = &cube.groups[gi].colours[3 * k];
      const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      EXPECT_TRUE(std::fabs(length - 1) < 1e-4 || length == 0) << length;
    }

  // Re-initialised at the same size, the baker keeps its targets and bakes the same values.
  const GLuint framebuffer = baker.bakeTarget.ResolveFramebuffer, texture = baker.previewTexture;
  baker.Init(64, 0);
  EXPECT_EQ(baker.bakeTarget.ResolveFramebuffer, framebuffer);
  EXPECT_EQ(baker.previewTexture, texture);
  ASSERT_TRUE(baker.Bake(&cube, true, 5, -1, true, 0.7f));
  EXPECT_EQ(Occlusion(cube), first);
}

TEST_F(TAOBakerMeshGL, TheWrittenFileCarriesOcclusionInTheNormalsZ) {
  ASSERT_TRUE(baker.Bake(&cube, true, 5, -1, true, 0.7f));
  const std::vector<float> baked = Occlusion(cube);
  oxu::test::TempDir dir;
  const std::string path = dir.File("cube.objb");
  ASSERT_TRUE(cube.SaveObjb(path, true, true));
  TMesh back;
  ASSERT_TRUE(back.LoadObjb(path, 1.0f, true));
  ASSERT_EQ(back.groupCount, cube.groupCount);
  std::vector<float> read;
  for (int gi = 0; gi < back.groupCount; ++gi)
    for (int k = 0; k < back.groups[gi].vertexCount; ++k) read.push_back(back.groups[gi].normals[3 * k + 2]);
  EXPECT_EQ(read, baked);
}

// The progress picture of a mesh bake, on the passes it is shown (every 20th in the batch): its
// background drawn afresh over every second pixel (channel 0 from the colour byte and the depth,
// channel 0 of the next pixel cleared, the other channels untouched); between those passes every
// view only adds its marks (255) of the vertices it sees.
TEST_F(TAOBakerMeshGL, ThePreviewBackgroundIsEverySecondPixelAndOnlyOnTheShownPasses) {
  setenv("OXU_WINDOWS", "headless", 1);
  baker.Init(64, 1);
  baker.options.previewEvery = 20;
  std::fill(baker.colourValues.begin(), baker.colourValues.end(), uint8_t{100});
  const size_t pixels = 64 * 64;
  auto channel = [&](size_t j, int c) { return baker.previewImage.data[3 * j + c]; };
  auto shade = [&](size_t j) {
    return static_cast<uint8_t>(std::min(255, static_cast<int>(100 * baker.depthValues[j] + 60)));
  };

  // One view: the background of that view.
  baker.previewImage.setTo(cv::Scalar(77, 77, 77));
  ASSERT_TRUE(baker.Bake(&cube, true, 1, -1, true, 0.7f));
  std::vector<uint8_t> firstView(pixels);
  int marks = 0;
  for (size_t j = 0; j < pixels; ++j) {
    SCOPED_TRACE(j);
    firstView[j] = channel(j, 0);
    ASSERT_EQ(channel(j, 1), 77);
    ASSERT_EQ(channel(j, 2), 77);
    if (channel(j, 0) == 255) {
      ++marks;  // a seen corner (the background never reaches 255)
    } else if (j - j % 2 + 3 >= pixels) {
      ASSERT_EQ(channel(j, 0), 77);  // the pairs end three pixels before the last
    } else if (j % 2 == 0) {
      ASSERT_EQ(channel(j, 0), shade(j));
    } else {
      ASSERT_EQ(channel(j, 0), 0);
    }
  }
  EXPECT_GT(marks, 0);
  EXPECT_LE(marks, 8);

  // Two views (the same first one): the second is not a shown pass, so the background stays the first
  // view's and its marks stay, while the depth read back is the second view's.
  baker.previewImage.setTo(cv::Scalar(77, 77, 77));
  ASSERT_TRUE(baker.Bake(&cube, true, 2, -1, true, 0.7f));
  int secondViewDiffers = 0;
  for (size_t j = 0; j + 3 < pixels; j += 2) {
    SCOPED_TRACE(j);
    if (firstView[j] == 255) {
      ASSERT_EQ(channel(j, 0), 255);
    } else if (channel(j, 0) != 255) {
      ASSERT_EQ(channel(j, 0), firstView[j]);
      secondViewDiffers += shade(j) != firstView[j];
    }
  }
  EXPECT_GT(secondViewDiffers, 0) << "the two views show the cube alike: the test cannot tell them apart";
}

TEST_F(TAOBakerMeshGL, NoViewsOrNoSphereViews) {
  EXPECT_FALSE(baker.Bake(&cube, true, 0, -1, true, 0.7f));
  EXPECT_FALSE(baker.Bake(nullptr, true, 5, -1, true, 0.7f));
  // Every view from above: no mean direction, so the colours stay as loaded.
  std::vector<float> colours(cube.groups[0].colours.get(), cube.groups[0].colours.get() + 3 * cube.groups[0].vertexCount);
  ASSERT_TRUE(baker.Bake(&cube, true, 3, -1, true, 1.0f));
  for (size_t k = 0; k < colours.size(); ++k) EXPECT_EQ(cube.groups[0].colours[k], colours[k]);
  for (float v : Occlusion(cube)) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
