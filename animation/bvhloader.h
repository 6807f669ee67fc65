// bvhloader and bvhjoint: a motion-capture file in the BVH text format read into a tree of joints in
// which every joint holds one local matrix per frame.
//
// The file is split at white space and every token goes through one state machine (ParseToken):
// HIERARCHY with ROOT, JOINT and End Site nodes, each with an OFFSET (three values) and, for ROOT and
// JOINT, a CHANNELS statement (a count, then that many of Xposition, Yposition, Zposition, Zrotation,
// Xrotation, Yrotation); then MOTION, "Frames:" n, "Frame Time:" t and the channel values, frame by
// frame, joint by joint in the order of `joints`. A joint's frame matrix is
// T(position channels) x Rz x Rx x Ry whatever order its CHANNELS statement gives; each rotation
// channel turns the joint by +v degrees, right-handed, about its axis. frames[0] of every node is
// the translation by its OFFSET (the rest pose); frames[k], k >= 1, is motion frame k.
//
// What a file must hold, and what happens otherwise:
//   - cannot be opened: "File "<path>" not found." on standard output, then fileNotFound is thrown;
//   - no ROOT before the first hierarchy statement, a second ROOT anywhere ("line <n>: a second
//     ROOT ..."), a ROOT without children, no "Frame Time:" header, a ROOT or JOINT without
//     channels, joints nested deeper than kMaxDepth, a joint tree changed after the motion began,
//     a second "Frame Time:" after it began, or an OFFSET, frame time or motion value that no float
//     holds ("nan", "inf", "1e300": "Motion: <path>: line <n>: motion value "nan" is not a
//     number"): "Motion: <path>: <fault>" on standard error, then fileMalformed is thrown;
//   - a motion section that ends inside a frame: that frame is dropped from every joint (its values
//     from valueCount too) and "Motion: <path>: ..." says so; the rest of the motion is kept;
//   - a motion section of no frame (a figure in its rest pose): it loads, and "Motion: <path>: holds
//     no motion frames; ..." says so.
// After a load every node that has children holds frameCount matrices (frameCount >= 1).
// Numbers are read by the text-number rule (platform/TextNumber.h); non-numeric values read as 0; channel names not in the table are skipped; "Frames:" is stored
// only and replaced by the number of frames the data holds.
//
// The loader owns its nodes and their part meshes; they go with it. CPU-only: safe on a loader thread.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/fileNotFound.h"
#include "math/Matrix4.h"

class rigid;

class bvhjoint {
 public:
  std::string name;  // empty for End Site nodes
  float offset[3] = {0.0f, 0.0f, 0.0f};
  std::vector<Matrix4> frames;  // [0] the rest pose, [k] motion frame k
  rigid* part = nullptr;        // body-part mesh chosen by the joint name, owned by the loader
  bvhjoint* parent = nullptr;
  std::vector<int> channels;          // channel codes in declaration order
  std::vector<bvhjoint*> children;    // declaration order, End Site nodes included

  bvhjoint() = default;
};

class bvhloader {
 public:
  // Channel codes.
  enum Channel { Xposition = 0, Yposition = 1, Zposition = 2, Zrotation = 3, Xrotation = 4, Yrotation = 5 };

  bool verbose = true;  // gates the console summary
  bvhjoint* root = nullptr;
  float frameTime = 0.0f;  // stored only
  bvhjoint* current = nullptr;
  std::vector<bvhjoint*> joints;  // nodes with children, pre-order, root first
  int state = 0;
  int offsetIndex = 0;
  int channelIndex = 0;
  int jointIndex = 0;
  int valueCount = 0;  // motion values of the frames kept
  int pendingChannels = 0;
  Matrix4 translation;
  Matrix4 rotationY;
  Matrix4 rotationX;
  Matrix4 rotationZ;
  int frameCount = 0;

  // Loads the file; throws fileNotFound or fileMalformed as the file comment says.
  explicit bvhloader(const std::string& path);
  // Loads BVH text held in memory; name stands for the file in messages. Throws fileMalformed.
  bvhloader(const std::string& name, std::string_view text);
  ~bvhloader();
  bvhloader(const bvhloader&) = delete;
  bvhloader& operator=(const bvhloader&) = delete;

  void Load(const std::string& path);
  // The whole parse over text in memory, with the checks and messages of the file comment.
  void LoadText(const std::string& name, std::string_view text);
  void ParseToken(std::string_view token);
  void BuildRestPose(bvhjoint* node);

  // Deepest nesting of joints a file may have; the figure draws its joints recursively.
  static constexpr int kMaxDepth = 256;

  // The body-part mesh file of a JOINT name, or nullptr for none.
  static const char* PartMeshFile(std::string_view jointName);

 private:
  // The keyword table: true when the token was a keyword and is used up.
  bool ApplyKeyword(std::string_view token);
  void ResetAccumulators();
  bvhjoint* NewNode(bvhjoint* parent);
  // Records the first fault; every later token is ignored.
  void Fail(std::string reason);
  // "line <n>: " of a token of the text LoadText walks, or "" for a token fed from elsewhere.
  std::string LineOf(std::string_view token) const;
  // The number of a token into out; false, after Fail with the value and its line, for one that
  // no float holds.
  bool ReadNumber(std::string_view token, const char* what, float& out);
  // Drops a cut last frame, checks the tree against the motion; the fault text or "".
  std::string FinishMotion(const std::string& name);

  std::vector<std::unique_ptr<bvhjoint>> nodes_;
  std::vector<std::unique_ptr<rigid>> parts_;
  std::string fault_;
  std::string_view text_;  // the text LoadText walks, for the line of a refused value
};
