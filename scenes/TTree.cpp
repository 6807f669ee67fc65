/*
 * Grows branching trees on worker threads and hands each finished one to the render thread as a
 * float texture. TreeWorkers starts one GrowTreeJob per tree, which runs Generate; each pass there
 * seeds the generator, lets Grow recurse from the trunk and calls Publish. The threads meet at
 * published_, guarded by publishMutex_, and at the atomic clock. Upload and CopyTexels read only
 * published_, so they can run while a pass is growing.
 */
#include "scenes/TTree.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"

namespace {

// The cap of a branch's length factor by depth.
constexpr float kLengthCap[4] = {0.9f, 0.6f, 0.3f, 0.2f};
// Six entries give the 259 branches that kRows holds. A seventh would give 1 + 7 + 49 + 343 = 400,
// and Publish would cut the surplus from the end of the array, where the trunk is.
constexpr int kChildSteps[6] = {150, 200, 230, 245, 248, 249};

bool StartsChild(int step) { return std::find(std::begin(kChildSteps), std::end(kChildSteps), step) != std::end(kChildSteps); }

}  // namespace

void TTree::AddPoint(TSpline& branch, const TVector& point, const TVector& value2, const TVector& value3) {
  branch.points.push_back(point);
  branch.channel2.push_back(value2);
  branch.channel3.push_back(value3);
  branch.count += 1;
}

void TTree::Generate(int seed, float value, int index, float time, const TreeClock* clock) {
  for (;;) {
    oxu::SeedRandom(static_cast<uint32_t>(this->index + seed));
    growth = value;
    if (seed >= 0) {
      const float now = clock != nullptr ? clock->time.load() : time;
      // Growth passes 0 at 2 seconds for tree 0 and at about 3.3 for tree 1, so higher indices
      // start later.
      growth = static_cast<float>(0.15 * now - 0.3 - 0.2 * index);
      time = now;
      oxu::SeedRandom(static_cast<uint32_t>(this->index + 2));
    }
    this->time = time;
    this->index = index;
    branches.clear();
    branches.shrink_to_fit();
    TVector start(4.0f * index - 2.0f, 0.0f, 0.0f);
    TVector step(0.0f, 0.01f, 0.0f);
    Grow(start, step, 0);
    Publish();
    if (seed < 0 || time >= kLastGrowthTime || clock == nullptr || clock->stop.load()) return;
    // The next pass would grow the same tree until the clock moves: wait for it (the renderer shares
    // these cores).
    while (clock->time.load() == time && !clock->stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TTree::Grow(TVector& position, TVector& step, int depth) {
  const int counter = branchCounter;
  const float base = growth - 0.2f * position.y;
  float length = std::clamp(base - 0.3f * depth + 0.0003f * counter, 0.0f, 1.0f);
  float lean = 0.0f;
  if (time >= 15.0f) {
    lean = std::max(0.0f, 0.02f * ((time - 16.0f) + depth));
    // From time 15 on, length loses a further 0.3 a second. Clock-driven growth adds only 0.15 a
    // second, so the unclamped length then falls by 0.15 a second.
    length = std::clamp(base - 0.3f * (time - 15.0f) - 0.3f * depth + 0.0003f * counter, 0.0f, 1.0f);
  }
  if (depth <= 3) step *= std::clamp(length, 0.0f, kLengthCap[depth]);
  if (depth == 0) {
    branchCounter = 0;
  } else {
    // Calls at depth 4 count too before they return, so a full pass ends at 6 + 36 + 216 + 1296 =
    // 1554. Later branches get a larger counter and so a greater length.
    branchCounter += 1;
    if (depth > 3) return;
  }

  // The result is dropped, but the draw advances the generator; without it every later draw, and
  // so the tree's shape, would change.
  RandomUnit();
  TSpline branch(3);
  branch.SetClosed(true);
  const float cubed = length * length * length;
  float a = 0.0f, b = 0.0f, c = 0.0f;
  for (int i = 0; i < kColumns; ++i) {
    if (i % 2 == 0) {
      const float r1 = RandomUnit();
      const float r2 = RandomUnit();
      const float r3 = RandomUnit();
      double twist = std::sin(0.4 * time + 0.02 * counter + 0.2 * depth) * 0.003 * (depth + 1) * 0.2 +
                     0.09 * (2.0 * r3 - 1.0);
      if (depth == 0) {
        twist += 0.2 * 0.03 * (i / 100.0) * std::sin(0.7 * time + 0.02 * i + 0.02 * counter);
        twist -= 0.015 * cubed * i / 100.0;
      }
      a = 0.09f * (2.0f * r1 - 1.0f) * length;
      b = 0.09f * (2.0f * r2 - 1.0f);
      c = static_cast<float>(twist) * (3.0f - 2.0f * length);
      if (depth == 0) {
        a *= 0.2f;
        b *= 0.2f;
        c *= 0.2f;
      }
    }
    position += step;
    AddPoint(branch, position, TVector(static_cast<float>(depth), 0.0f, 0.0f), TVector());
    if (i % 2 == 0) RotateVectorByAngles(step, a, b, c);

    // Drawn at every step, child or not, so the sequence does not depend on where children start.
    // Separate variables fix the order, which C++ leaves open for constructor arguments.
    const float u1 = RandomUnit();
    const float u2 = RandomUnit();
    const float u3 = RandomUnit();
    if (!StartsChild(i)) continue;
    TVector side = TVector::Unit(TVector(2.0f * u3 - 1.0f, 2.0f * u2 - 1.0f, 2.0f * u1 - 1.0f));
    const TVector along = TVector::Unit(step);
    const TVector across = TVector::Unit(side.Cross(along).Cross(along));
    TVector child = TVector::Unit(across.Cross(along));
    // The child starts as a unit vector at right angles to the branch. The two blends leave 0.49
    // of it, 0.21 of the branch direction and 0.3 of straight up; a lean of 0.1, as at time 20 and
    // depth 1, cancels the upward part.
    child += (along - child) * 0.3f;
    child += (TVector(0.0f, 1.0f, 0.0f) - child) * 0.3f;
    child += TVector(0.0f, -3.0f * lean, 0.0f);
    child = TVector::Unit(child) * step.Length();
    TVector childStart = position;
    Grow(childStart, child, depth + 1);
  }
  branches.push_back(std::move(branch));
}

void TTree::Publish() {
  // After the swap below, packing_ holds an older pass or nothing, so it is sized and zeroed each
  // time. Packing outside the lock keeps readers waiting only for the swap.
  packing_.resize(kTexelFloats);
  std::fill(packing_.begin(), packing_.end(), 0.0f);
  const int rows = std::min<int>(static_cast<int>(branches.size()), kRows);
  for (int r = 0; r < rows; ++r) {
    const TSpline& branch = branches[r];
    const int points = std::min<int>({branch.count, static_cast<int>(branch.points.size()),
                                      static_cast<int>(branch.channel2.size()), kColumns});
    for (int l = 0; l < points; ++l) {
      float* texel = &packing_[4 * (kColumns * r + l)];
      texel[0] = branch.points[l].x;
      texel[1] = branch.points[l].y;
      texel[2] = branch.points[l].z;
      texel[3] = branch.channel2[l].x;
    }
  }
  std::lock_guard<std::mutex> lock(publishMutex_);
  packing_.swap(published_);
}

std::vector<float> TTree::CopyTexels() const {
  std::lock_guard<std::mutex> lock(publishMutex_);
  return published_;
}

bool TTree::HasTexels() const {
  std::lock_guard<std::mutex> lock(publishMutex_);
  return !published_.empty();
}

void TTree::Upload() {
  if (!textureCreated) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture = name;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kColumns, kRows, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    textureCreated = true;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  // The lock is held through the upload because GL reads the array during the call, and a Publish
  // could otherwise swap it away.
  std::lock_guard<std::mutex> lock(publishMutex_);
  if (published_.empty()) return;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kColumns, kRows, 0, GL_RGBA, GL_FLOAT, published_.data());
}

void GrowTreeJob(Data_Interface* engine, TTree* tree, int index, float time, const TreeClock* clock) {
  const int seed = engine->WheelNotches.load();
  const float value = engine->MouseY2.load();
  tree->Generate(seed, value, index, time, clock);
}

// Works once per object, since Stop leaves started_ set. The engine and the trees must outlive the
// threads, which hold pointers to them.
bool TreeWorkers::Start(Data_Interface* engine, TTree* trees, int treeCount, float time) {
  if (started_) return false;
  started_ = true;
  clock.stop.store(false);
  for (int i = 0; i < treeCount; ++i) {
    threads_.emplace_back(GrowTreeJob, engine, &trees[i], i, time, &clock);
  }
  return true;
}

void TreeWorkers::Stop() {
  clock.stop.store(true);
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}
