// The procedural tree of the forest scene: a trunk, six branches on it, six on each of those and six
// on each of those again (259 branches of 250 points), grown from a seed and the scene clock and packed
// into a 250 x 259 float texture, one row per branch and one texel (x, y, z, depth) per growth step.
//
// Threads: Generate, Grow and AddPoint make no GL call and touch only this tree and the calling
// thread's random generator, so one thread per tree may grow it. Each complete pass is published
// under a lock; Upload (render thread only, the only GL user) and CopyTexels take the last published
// pass, never one still being packed. The scene clock and the stop request reach a growing thread
// through a TreeClock, read whole.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "math/TSpline.h"
#include "math/TVector.h"

class Data_Interface;

// What a growing tree reads from its owner while it runs: the scene clock (seconds), stored by the
// render thread every frame, and a stop request that ends the pass loop after the current pass.
struct TreeClock {
  std::atomic<float> time{0.0f};
  std::atomic<bool> stop{false};
};

class TTree {
 public:
  static constexpr int kColumns = 250;  // growth steps per branch, texels per row
  static constexpr int kRows = 259;     // branches of a complete tree: 1 + 6 + 36 + 216
  static constexpr int kTexelFloats = kColumns * kRows * 4;
  // The scene time at which a repeating Generate stops after its pass.
  static constexpr float kLastGrowthTime = 23.0f;

  TTree() = default;
  TTree(const TTree&) = delete;
  TTree& operator=(const TTree&) = delete;

  // Regenerates the tree, pass after pass. Each pass seeds the calling thread's generator with the
  // index stored by the previous pass plus seed, sets growth := value, and with seed >= 0 instead
  // takes growth := 0.15 S - 0.3 - 0.2 index and time := S from the clock's time S and reseeds with
  // the stored index plus 2; then it stores time and index, grows the trunk from (4 index - 2, 0, 0)
  // with step (0, 0.01, 0), packs and publishes. The loop ends after a pass when seed < 0, when the
  // pass's time is kLastGrowthTime or more, when clock is null, or when the clock's stop is set;
  // between passes it waits (in 1 ms sleeps) until the clock has moved or the stop is set: grown back
  // to back, the two workers would take the renderer's cores.
  void Generate(int seed, float value, int index, float time, const TreeClock* clock);
  // Grows one branch of the given depth from position along step (both advanced in place), its
  // children first, and appends it to branches. Depth above 3 only advances the branch counter.
  void Grow(TVector& position, TVector& step, int depth);
  // Appends point to branch, value2 to its second channel and value3 to its third; count += 1.
  static void AddPoint(TSpline& branch, const TVector& point, const TVector& value2, const TVector& value3);

  // Packs the branches in array order (at most kRows rows of kColumns texels; texels no branch
  // reaches stay 0) and publishes the result as the last complete pass.
  void Publish();

  // Render thread only: creates the texture (GL_RGBA16F, nearest, clamped) on the first call, then
  // loads the last published pass into it (an empty texture until a pass is published).
  void Upload();
  // The last published pass (kTexelFloats floats), or empty before the first. Any thread.
  std::vector<float> CopyTexels() const;
  // True once a pass has been published. Any thread.
  bool HasTexels() const;

  uint32_t texture = 0;           // GL texture name, 0 until Upload first runs
  std::vector<TSpline> branches;  // the pass's branches, children before their parent, trunk last
  float growth = 0.0f;            // the value every branch's length factor starts from
  int index = 0;                  // the tree's index, stored by each pass
  float time = 0.0f;              // the scene time the pass grows for
  bool textureCreated = false;
  int branchCounter = 0;          // branch calls of the current pass after the trunk

 private:
  std::vector<float> packing_;    // the pass being packed; the generating thread only
  mutable std::mutex publishMutex_;
  std::vector<float> published_;  // the last complete pass, under publishMutex_
};

// The body of a tree's growing thread: Generate with seed := engine WheelNotches and value := engine
// MouseY2, read once at the start.
void GrowTreeJob(Data_Interface* engine, TTree* tree, int index, float time, const TreeClock* clock);

// The growing threads of a set of trees: Start runs GrowTreeJob for each tree once; the destructor
// (or Stop) asks them to stop and joins them, so no thread outlives the trees it grows.
class TreeWorkers {
 public:
  TreeWorkers() = default;
  TreeWorkers(const TreeWorkers&) = delete;
  TreeWorkers& operator=(const TreeWorkers&) = delete;
  ~TreeWorkers() { Stop(); }

  // Starts one thread per tree (tree i with index i) unless threads were started already; returns
  // whether it started them.
  bool Start(Data_Interface* engine, TTree* trees, int treeCount, float time);
  // Sets the stop request and joins every thread.
  void Stop();
  bool Started() const { return started_; }

  TreeClock clock;

 private:
  std::vector<std::thread> threads_;
  bool started_ = false;
};
