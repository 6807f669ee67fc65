/*
 * Checks how a mesh is turned into texels by drawing random points on its triangles, each carrying
 * position, group number, colour and normal. Most tests build a triangle by hand, run SampleMesh
 * and replay the same generator from seed 4134 to predict the results bit for bit. Every draw
 * costs two generator steps whether or not its point is kept, so the final seed tells how many
 * draws were made. The last test runs the whole path from a mesh file on a second thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "assets/TextureObject.h"
#include "platform/Random.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::BuildObjb;
using oxu::test::ObjbGroup;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;

namespace {

// Wide enough to hold every test mesh, so that no draw is dropped unless a test passes a smaller
// box.
const TVector kEverywhereMin(-1e6f, -1e6f, -1e6f), kEverywhereMax(1e6f, 1e6f, 1e6f);

// One triangle P0 = (s, 0, 0), P1 = (0, 0, 0), P2 = (0, 1, 0): |(P0 - P1) x (P2 - P1)| = s.
void SetTriangle(TMeshGroup& g, float s) {
  // The attributes are chosen so that single components give the weights away: only P0 has x, only
  // P2 has y, and each corner has a colour channel of its own.
  g.Allocate(3, 3, false);
  const float positions[9] = {s, 0, 0, 0, 0, 0, 0, 1, 0};
  const float normals[9] = {1, 0, 0.5f, 0, 1, 0, -1, -1, 1};
  const float colours[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(positions, positions + 9, g.positions.get());
  std::copy(normals, normals + 9, g.normals.get());
  std::copy(colours, colours + 9, g.colours.get());
  g.indices[0] = 0;
  g.indices[1] = 1;
  g.indices[2] = 2;
}

void Sample(TextureObject& source, int multA, int multB, TVector lo = kEverywhereMin, TVector hi = kEverywhereMax) {
  // SampleMesh prints a progress line, which is swallowed here; the test that checks its text
  // calls SampleMesh directly.
  testing::internal::CaptureStdout();
  source.SampleMesh(multA, multB, TVector(1, 1, 1), lo, hi);
  testing::internal::GetCapturedStdout();
}

// The object's generator after n steps from 4134, told by the program-wide recurrence.
int32_t SeedAfter(int steps) {
  oxu::RandomGenerator g;
  g.Seed(4134);
  for (int i = 0; i < steps; ++i) g.Next();
  return static_cast<int32_t>(g.state);
}

}  // namespace

TEST(TextureObjectTest, ConstructionAndGenerator) {
  TextureObject source;
  EXPECT_EQ(source.positionTexture, ~0u);
  EXPECT_EQ(source.width, -1);
  EXPECT_EQ(source.density, -1.0f);
  EXPECT_EQ(source.loadScale, 1.0f);
  source.SetSeed(4134);
  oxu::RandomGenerator reference;
  reference.Seed(4134);
  // The comparison is exact, so the reference must do the same single float division as
  // NextRandom.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(source.NextRandom(), static_cast<float>(reference.Next()) / 32767.0f);
}

TEST(TextureObjectTest, DrawCountsFollowAreaOrDensity) {
  const struct {
    float size;
    float density;
    int multA;
    int draws;
  } cases[] = {
      {0.1f, -1, 1, 3},   // n = 25 x 0.1 = 2.5: three draws
      {0.08f, -1, 1, 2},  // n = 2.0 exactly: two
      {0.0f, -1, 7, 0},   // degenerate: none
      {0.1f, 0.5f, 3, 2}, // density overrides the area: ceil(3 x 0.5)
      {5.0f, 2.0f, 1, 2},
  };
  // A new object for each case starts the seed and the count afresh. The 64 texels exceed the
  // largest draw count, 3, so sampleCount cannot wrap. In the last case the area alone would ask
  // for 25 x 5 = 125 draws, but the density of 2 leaves two.
  for (const auto& c : cases) {
    TextureObject source;
    source.AllocateArrays(8, 8);
    source.density = c.density;
    source.mesh.groupCount = 1;
    SetTriangle(source.mesh.groups[0], c.size);
    Sample(source, c.multA, 1);
    EXPECT_EQ(source.sampleCount, c.draws) << c.size << " " << c.density;
    EXPECT_EQ(source.seed, SeedAfter(2 * c.draws)) << "two generator steps per draw";
  }
}

TEST(TextureObjectTest, SamplesFollowTheGeneratorExactly) {
  TextureObject source;
  source.AllocateArrays(4, 1);
  source.mesh.groupCount = 2;
  // The empty group comes first so that the triangle is group 1. It must also spend no generator
  // steps, or the replay below would be out of step from the first sample.
  source.mesh.groups[0].Allocate(0, 0, false);
  SetTriangle(source.mesh.groups[1], 0.1f);
  Sample(source, 1, 1);
  ASSERT_EQ(source.sampleCount, 3);
  oxu::RandomGenerator g;
  g.Seed(4134);
  for (int k = 0; k < 3; ++k) {
    // The first number of each pair is the weight of P0 and the second that of P1, so these two
    // calls cannot change places.
    float u = static_cast<float>(g.Next()) / 32767.0f;
    float v = static_cast<float>(g.Next()) / 32767.0f;
    // A pair beyond the diagonal is mirrored back into the triangle, which keeps the third weight
    // from going negative: 0.7 and 0.8 become 0.3 and 0.2, leaving w = 0.5.
    if (u + v > 1) {
      u = 1 - u;
      v = 1 - v;
    }
    const float w = 1 - u - v;
    EXPECT_EQ(source.positions[4 * k], 0.1f * u) << k;
    EXPECT_EQ(source.positions[4 * k + 1], w) << k;
    EXPECT_EQ(source.positions[4 * k + 3], 1.0f) << "the group number, counted from 0";
    EXPECT_EQ(source.colors[4 * k + 2], w) << k;
    // Floating-point sums depend on their order, so the terms are added as P1, P0, P2 to match to
    // the last bit.
    EXPECT_EQ(source.colors[4 * k + 3], (v * 0 + u * 0.5f) + w * 1) << "the normals' z";
    EXPECT_EQ(source.uvs[3 * k], u * 1 + w * -1) << "the normals' x";
    EXPECT_EQ(source.uvs[3 * k + 1], v - w) << "the normals' y";
  }
  EXPECT_EQ(source.positions[4 * 3 + 3], 0.0f) << "texels no sample reaches hold zeros";
}

TEST(TextureObjectTest, DrawsOutsideTheBoxSpendStepsAndWriteNothing) {
  TextureObject source;
  source.AllocateArrays(4, 4);
  source.mesh.groupCount = 1;
  SetTriangle(source.mesh.groups[0], 0.1f);
  Sample(source, 1, 1, TVector(5, 5, 5), TVector(6, 6, 6));
  EXPECT_EQ(source.sampleCount, 0);
  // Three draws at two steps each give 6, although no point was kept: the box is tested after the
  // random numbers are taken.
  EXPECT_EQ(source.seed, SeedAfter(6));
  EXPECT_EQ(source.positions[0], 0.0f);
  // Bounds themselves are inside: a box around the z = 0 plane exactly keeps everything.
  Sample(source, 1, 1, TVector(-1, -1, 0), TVector(1, 1, 0));
  // The count is 3 for this run alone; it does not add to that of an earlier run.
  EXPECT_EQ(source.sampleCount, 3);
}

TEST(TextureObjectTest, MoreSamplesThanTexelsWrapAround) {
  TextureObject exact;
  exact.AllocateArrays(3, 1);
  exact.mesh.groupCount = 1;
  SetTriangle(exact.mesh.groups[0], 0.1f);
  testing::internal::CaptureStdout();
  exact.SampleMesh(1, 1, TVector(), kEverywhereMin, kEverywhereMax);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "TGObject Maxcounter: 0/ 3\n");
  // Three samples fill the three texels exactly, and the counter goes back to 0 on reaching the
  // end. A sampleCount of 0 can therefore mean a full grid as well as an empty one.
  EXPECT_EQ(exact.sampleCount, 0);

  TextureObject over;
  over.AllocateArrays(2, 1);
  over.mesh.groupCount = 1;
  SetTriangle(over.mesh.groups[0], 0.1f);
  Sample(over, 1, 1);
  // Three samples in two texels leave the counter at 3 - 2 = 1.
  EXPECT_EQ(over.sampleCount, 1);
  oxu::RandomGenerator g;
  g.Seed(4134);
  // Skips the two draws that filled texels 0 and 1, so the next pair belongs to the third sample.
  for (int i = 0; i < 4; ++i) g.Next();
  float u = static_cast<float>(g.Next()) / 32767.0f;
  float v = static_cast<float>(g.Next()) / 32767.0f;
  // Only u is mirrored because x depends on u alone; v matters just for the test of the sum.
  if (u + v > 1) u = 1 - u;
  EXPECT_EQ(over.positions[0], 0.1f * u) << "the third sample overwrote texel 0";
}

TEST(TextureObjectTest, SecondRunStartsAtTexelZeroAndKeepsTheRest) {
  TextureObject source;
  source.AllocateArrays(8, 1);
  source.mesh.groupCount = 1;
  SetTriangle(source.mesh.groups[0], 0.1f);
  Sample(source, 2, 1);  // n = 5
  ASSERT_EQ(source.sampleCount, 5);
  const float fifth = source.positions[4 * 4];
  Sample(source, 1, 1);
  EXPECT_EQ(source.sampleCount, 3);
  // The second run makes three draws and rewrites texels 0 to 2. Texel 4 still holds the first
  // run's sample, so a run does not clear the arrays, and texels from sampleCount on may be left
  // from an earlier one.
  EXPECT_EQ(source.positions[4 * 4], fifth);
}

TEST(TextureObjectTest, LoadAndSampleOnALoaderThreadIsCpuOnlyAndRepeatable) {
  TempFolder dir;
  ObjbGroup g;
  g.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  g.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  g.colours = {1, 1, 1, -1, -1, -1, 0, 0, 0, 1, 0, 0};
  g.indices = {0, 1, 2, 1, 3, 2};
  const std::string path = dir.File("quad.objb");
  WriteBytes(path, BuildObjb({g}, true, true));

  TextureObject a, b;
  a.AllocateArrays(16, 16);
  b.AllocateArrays(16, 16);
  bool okA = false, okB = false;
  testing::internal::CaptureStdout();
  std::thread loader([&] {
    okA = a.LoadAndSample(path, 0, 0, 4, 1, TVector(1, 1, 1), kEverywhereMin, kEverywhereMax, -1.0f);
    okB = b.LoadAndSample(path, 0, 0, 4, 1, TVector(1, 1, 1), kEverywhereMin, kEverywhereMax, -1.0f);
  });
  // The join must come before the results are read: okA, okB and both objects are written by the
  // loader thread without a lock.
  loader.join();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(okA && okB);
  EXPECT_EQ(a.mesh.groups[0].vao, 0u) << "no GPU object made off the render thread";
  // The 200 samples fit in the 256 texels, so the count has not wrapped.
  EXPECT_EQ(a.sampleCount, 200) << "two triangles of twice-area 1, 4 x 25 draws each";
  // The second object was sampled after the first on the same thread, so equal arrays show that
  // each has its own generator; a shared one would have gone on from where the first stopped. The
  // untouched texels are compared too.
  EXPECT_EQ(std::vector<float>(a.positions.get(), a.positions.get() + 4 * 256),
            std::vector<float>(b.positions.get(), b.positions.get() + 4 * 256));
  EXPECT_EQ(std::vector<float>(a.colors.get(), a.colors.get() + 4 * 256),
            std::vector<float>(b.colors.get(), b.colors.get() + 4 * 256));

  TextureObject missing;
  missing.AllocateArrays(2, 2);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.LoadAndSample(dir.File("none.objb"), 0, 0, 1, 1, TVector(), kEverywhereMin, kEverywhereMax, -1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.objb: cannot be opened (No such file or directory)"), std::string::npos);
  // A failed load reports the file and leaves the arrays at the zeros they were allocated with.
  EXPECT_EQ(missing.positions[0], 0.0f);
}
