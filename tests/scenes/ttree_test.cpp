// The procedural tree on the CPU: the shape of a pass (rows, depths, the trunk last), the length
// factor's start step, reproducibility on any thread, the pass loop's ends, and packing that stays
// inside its 259 rows.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "engine/Data_Interface.h"
#include "scenes/TTree.h"

namespace {

TVector Texel(const std::vector<float>& texels, int row, int column) {
  const float* t = &texels[4 * (TTree::kColumns * row + column)];
  return TVector(t[0], t[1], t[2]);
}

float TexelDepth(const std::vector<float>& texels, int row, int column) {
  return texels[4 * (TTree::kColumns * row + column) + 3];
}

// Polls in 10 ms sleeps until done() holds; false if it never does. The bound lies far beyond any
// pass and only keeps a worker that never regrows from hanging the suite.
template <typename Done>
bool WaitUntil(Done done) {
  for (int poll = 0; poll < 2000; ++poll) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(TTree, LoadTimePassFillsEveryRowWithTheTrunkLast) {
  struct Case { float value; int index; float time; };
  for (const Case& c : {Case{0.0f, 0, 0.0f}, Case{1.0f, 1, 0.0f}, Case{0.8f, 0, 18.0f}}) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " index " << c.index << " time " << c.time);
    TTree tree;
    tree.Generate(-1, c.value, c.index, c.time, nullptr);
    ASSERT_EQ(tree.branches.size(), static_cast<size_t>(TTree::kRows));
    for (const TSpline& branch : tree.branches) ASSERT_EQ(branch.count, TTree::kColumns);
    const std::vector<float> texels = tree.CopyTexels();
    ASSERT_EQ(texels.size(), static_cast<size_t>(TTree::kTexelFloats));

    std::array<int, 4> rowsAtDepth{};
    for (int row = 0; row < TTree::kRows; ++row) {
      const float depth = TexelDepth(texels, row, 0);
      ASSERT_GE(depth, 0.0f);
      ASSERT_LE(depth, 3.0f);
      EXPECT_EQ(TexelDepth(texels, row, TTree::kColumns - 1), depth) << "row " << row;
      rowsAtDepth[static_cast<int>(depth)] += 1;
    }
    EXPECT_EQ(rowsAtDepth, (std::array<int, 4>{1, 6, 36, 216}));
    EXPECT_EQ(TexelDepth(texels, TTree::kRows - 1, 0), 0.0f) << "the trunk is the last row";
    EXPECT_EQ(TexelDepth(texels, 0, 0), 3.0f) << "a branch's descendants come before it";
    // Every call after the trunk's counts: 6 + 36 + 216 + 1296.
    EXPECT_EQ(tree.branchCounter, 1554);
    EXPECT_EQ(tree.growth, c.value);
    EXPECT_EQ(tree.time, c.time);
  }
}

TEST(TTree, TrunkStartsOneScaledStepAboveItsRoot) {
  // A fresh tree's trunk: L = clamp(value, 0, 1) before 15 s, minus 0.3 per second after; the step of
  // 0.01 is scaled by L capped at 0.9.
  struct Case { float value; int index; float time; float firstY; };
  const Case cases[] = {
      {2.0f, 0, 0.0f, 0.009f},   {0.5f, 1, 0.0f, 0.005f},  {0.5f, 0, 14.99f, 0.005f},
      {0.5f, 0, 15.0f, 0.005f},  {0.5f, 0, 16.0f, 0.002f}, {0.5f, 0, 20.0f, 0.0f},
      {-1.0f, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " index " << c.index << " time " << c.time);
    TTree tree;
    tree.Generate(-1, c.value, c.index, c.time, nullptr);
    const TVector first = Texel(tree.CopyTexels(), TTree::kRows - 1, 0);
    EXPECT_FLOAT_EQ(first.x, 4.0f * c.index - 2.0f);
    EXPECT_NEAR(first.y, c.firstY, 1e-7f);
    EXPECT_EQ(first.z, 0.0f);
  }
}

TEST(TTree, ZeroLengthTrunkKeepsTheWholeTreeOnItsRoot) {
  TTree tree;
  tree.Generate(-1, 0.0f, 0, 0.0f, nullptr);
  const std::vector<float> texels = tree.CopyTexels();
  for (int row = 0; row < TTree::kRows; ++row) {
    for (int column = 0; column < TTree::kColumns; column += 49) {
      const TVector p = Texel(texels, row, column);
      ASSERT_EQ(p.x, -2.0f) << row << "," << column;
      ASSERT_EQ(p.y, 0.0f) << row << "," << column;
      ASSERT_EQ(p.z, 0.0f) << row << "," << column;
    }
  }
}

TEST(TTree, SameArgumentsGiveTheSameTreeOnAnyThread) {
  TTree first, second, other;
  first.Generate(-1, 1.0f, 0, 4.0f, nullptr);
  std::thread([&] { second.Generate(-1, 1.0f, 0, 4.0f, nullptr); }).join();
  other.Generate(-1, 1.0f, 1, 4.0f, nullptr);
  const std::vector<float> texels = first.CopyTexels();
  EXPECT_EQ(texels, second.CopyTexels());
  // A grown tree spreads out: its branch tips do not all share one place.
  EXPECT_NE(Texel(texels, 0, TTree::kColumns - 1).x, Texel(texels, 100, TTree::kColumns - 1).x);
  // A load-time pass seeds from the stored index, not the new one: the other index grows the same
  // shape 4 units to the side.
  const std::vector<float> moved = other.CopyTexels();
  for (int row : {0, 100, TTree::kRows - 1}) {
    for (int column : {0, TTree::kColumns - 1}) {
      const TVector a = Texel(texels, row, column), b = Texel(moved, row, column);
      EXPECT_NEAR(b.x - a.x, 4.0f, 1e-4f) << row << "," << column;
      EXPECT_EQ(b.y, a.y) << row << "," << column;
      EXPECT_EQ(b.z, a.z) << row << "," << column;
    }
  }
}

TEST(TTree, WorkerPassTakesGrowthAndTimeFromTheClock) {
  // A clock already past the last growth time still gives one pass, then the job returns.
  struct Case { int index; float clock; };
  for (const Case& c : {Case{0, 23.0f}, Case{1, 30.0f}}) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " clock " << c.clock);
    Data_Interface engine;
    TreeClock clock;
    clock.time = c.clock;
    TTree tree;
    tree.Generate(-1, 0.0f, 0, 0.0f, nullptr);
    GrowTreeJob(&engine, &tree, c.index, 1.0f, &clock);
    EXPECT_EQ(tree.time, c.clock);
    EXPECT_EQ(tree.index, c.index);
    EXPECT_FLOAT_EQ(tree.growth, static_cast<float>(0.15 * c.clock - 0.3 - 0.2 * c.index));
    EXPECT_EQ(tree.branches.size(), static_cast<size_t>(TTree::kRows));
  }
}

TEST(TTree, WorkersRunUntilTheClockReachesTheLastGrowthTimeOrAreStopped) {
  Data_Interface engine;
  {
    TTree trees[2];
    TreeWorkers workers;
    ASSERT_TRUE(workers.Start(&engine, trees, 2, 0.0f));
    EXPECT_FALSE(workers.Start(&engine, trees, 2, 0.0f)) << "started once only";
    while (!trees[0].HasTexels() || !trees[1].HasTexels()) std::this_thread::yield();
    workers.clock.time = TTree::kLastGrowthTime;
    workers.Stop();
    EXPECT_TRUE(workers.Started());
  }
  {
    // The clock stays short of the end: the workers go on regrowing each time it moves, until
    // destroying them stops them after their pass and joins them.
    TTree trees[2];
    {
      TreeWorkers workers;
      ASSERT_TRUE(workers.Start(&engine, trees, 2, 0.0f));
      for (float t : {4.0f, 8.0f}) {
        while (!trees[0].HasTexels() || !trees[1].HasTexels()) std::this_thread::yield();
        const std::vector<float> before[2] = {trees[0].CopyTexels(), trees[1].CopyTexels()};
        workers.clock.time = t;
        for (int i = 0; i < 2; ++i) {
          ASSERT_TRUE(WaitUntil([&] { return trees[i].CopyTexels() != before[i]; })) << "tree " << i << " at " << t << " s";
        }
      }
    }
    // Joined: their fields are read here without a race, each the whole pass for the last time.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(trees[i].time, 8.0f) << i;
      EXPECT_EQ(trees[i].index, i);
      EXPECT_EQ(trees[i].branches.size(), static_cast<size_t>(TTree::kRows)) << i;
    }
  }
}

TEST(TTree, PackingStopsAtItsLastRow) {
  TTree tree;
  tree.growth = 1.0f;
  for (int trunk = 0; trunk < 2; ++trunk) {
    TVector start(0.0f, 0.0f, 0.0f);
    TVector step(0.0f, 0.01f, 0.0f);
    tree.Grow(start, step, 0);
  }
  ASSERT_EQ(tree.branches.size(), static_cast<size_t>(2 * TTree::kRows));
  // A branch longer than a row keeps to its row.
  const TVector marker(7.0f, 7.0f, 7.0f);
  for (int extra = 0; extra < 50; ++extra) TTree::AddPoint(tree.branches[0], marker, TVector(), TVector());
  const TVector second = tree.branches[1].points[0];
  tree.Publish();
  const std::vector<float> texels = tree.CopyTexels();
  ASSERT_EQ(texels.size(), static_cast<size_t>(TTree::kTexelFloats));
  EXPECT_FLOAT_EQ(Texel(texels, 1, 0).y, second.y);
  EXPECT_EQ(TexelDepth(texels, TTree::kRows - 1, 0), 0.0f) << "the first trunk fills the last row";
}
