// The forest's tree workers against the render thread: each worker regrows its tree pass after pass
// reading the scene clock, while the render side stores the clock every frame, copies the published
// texels and moves the mouse value the workers read at their start. Every copy must be a whole pass.
#include <gtest/gtest.h>

#include <thread>

#include "engine/Data_Interface.h"
#include "scenes/TTree.h"

namespace {

// A whole pass has a depth-3 branch in the first row and the trunk (depth 0) in the last.
bool IsWholePass(const std::vector<float>& texels) {
  if (texels.size() != static_cast<size_t>(TTree::kTexelFloats)) return false;
  const int lastRow = 4 * TTree::kColumns * (TTree::kRows - 1);
  return texels[3] == 3.0f && texels[4 * (TTree::kColumns - 1) + 3] == 3.0f && texels[lastRow + 3] == 0.0f;
}

}  // namespace

TEST(TreeHandoff, RenderSideSeesWholePassesWhileWorkersRegrow) {
  Data_Interface engine;
  TTree trees[2];
  trees[0].Generate(-1, 0.0f, 0, 0.0f, nullptr);
  trees[1].Generate(-1, 0.0f, 0, 0.0f, nullptr);
  std::thread input([&] {
    for (int step = 0; step < 200; ++step) engine.MouseY2.store(step * 0.01f);
  });
  TreeWorkers workers;
  workers.Start(&engine, trees, 2, 0.0f);
  for (int frame = 0; frame < 40; ++frame) {
    workers.clock.time.store(frame * 0.5f);
    for (TTree& tree : trees) ASSERT_TRUE(IsWholePass(tree.CopyTexels())) << "frame " << frame;
  }
  input.join();
  workers.clock.time.store(TTree::kLastGrowthTime);
  workers.Stop();
  for (TTree& tree : trees) EXPECT_TRUE(IsWholePass(tree.CopyTexels()));
}

TEST(TreeHandoff, WorkersStoppedMidGrowthAreJoinedBeforeTheTreesGo) {
  Data_Interface engine;
  for (int round = 0; round < 3; ++round) {
    TTree trees[2];
    TreeWorkers workers;  // destroyed before the trees
    workers.Start(&engine, trees, 2, 0.0f);
    while (!trees[round % 2].HasTexels()) std::this_thread::yield();
  }
}
