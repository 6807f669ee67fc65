/*
 * Turns BVH text into a tree of joints with one local matrix per frame. Load maps the file and
 * LoadText cuts it into tokens; ParseToken offers a possible keyword to ApplyKeyword, which moves
 * the state machine on, and otherwise takes the token as the value the current state expects. The
 * first frame time fixes the skeleton: BuildRestPose gives the nodes their rest frames and fills
 * joints, whose order then decides where each motion value goes. Faults in the text are recorded
 * by Fail, and LoadText throws once the walk is over.
 */
#include "animation/bvhloader.h"

#include <cerrno>

#include "animation/TextTokens.h"
#include "animation/rigid.h"
#include "assets/BinaryReader.h"
#include "platform/Console.h"

using oxu::animation::ReadFloat;
using oxu::animation::ReadInt;

namespace {

struct PartMesh {
  const char* joint;
  const char* file;
};

constexpr PartMesh kPartMeshes[] = {
    {"LeftKnee", "Other/obj/leftforeleg.obj"},     {"RightKnee", "Other/obj/rightforeleg.obj"},
    {"LeftHip", "Other/obj/leftthigh.obj"},        {"RightHip", "Other/obj/rightthigh.obj"},
    {"LeftAnkle", "Other/obj/leftfoot.obj"},       {"RightAnkle", "Other/obj/rightfoot.obj"},
    {"Chest", nullptr},                            {"Chest2", "Other/obj/torso.obj"},
    {"LeftShoulder", "Other/obj/leftshoulder.obj"}, {"RightShoulder", "Other/obj/rightshoulder.obj"},
    {"LeftElbow", "Other/obj/leftforearm.obj"},    {"RightElbow", "Other/obj/rightforearm.obj"},
    {"LeftWrist", "Other/obj/lefthand.obj"},       {"RightWrist", "Other/obj/righthand.obj"},
    {"Neck", "Other/obj/neck.obj"},                {"Head", "Other/obj/head.obj"},
};

// The index of a name is its channel code, so this order must stay that of the Channel enum:
// "Zrotation" is at index 3.
constexpr std::string_view kChannelNames[] = {"Xposition", "Yposition", "Zposition",
                                              "Zrotation", "Xrotation", "Yrotation"};

int ChannelCode(std::string_view name) {
  for (int code = 0; code < 6; ++code)
    if (kChannelNames[code] == name) return code;
  return -1;
}

// The rotation channels' angle: -(v x 3.141593 / 180) in double precision, stored as float.
float ChannelRadians(float degrees) { return static_cast<float>(-(static_cast<double>(degrees) * 3.141593 / 180.0)); }

}  // namespace

const char* bvhloader::PartMeshFile(std::string_view jointName) {
  for (const PartMesh& entry : kPartMeshes)
    if (jointName == entry.joint) return entry.file;
  return nullptr;
}

bvhloader::bvhloader(const std::string& path) {
  translation.SetZero();
  rotationY.SetZero();
  rotationX.SetZero();
  rotationZ.SetZero();
  Load(path);
}

bvhloader::bvhloader(const std::string& name, std::string_view text) {
  translation.SetZero();
  rotationY.SetZero();
  rotationX.SetZero();
  rotationZ.SetZero();
  LoadText(name, text);
}

// Defined here, where rigid is a complete type: the header only declares it, and destroying the
// pointers in parts_ needs the full class.
bvhloader::~bvhloader() = default;

void bvhloader::ResetAccumulators() {
  translation.Identity();
  rotationX.Identity();
  rotationY.Identity();
  rotationZ.Identity();
}

void bvhloader::Load(const std::string& path) {
  oxu::MappedFile file;
  std::string error;
  // Cleared so that a leftover code from an earlier call is not reported as the cause; if it stays
  // 0, the text from Open is used.
  errno = 0;
  if (!file.Open(path, &error)) {
    // With why: missing, not readable, a folder.
    const std::string cause = errno != 0 ? oxu::ErrorCause(errno) : error;
    oxu::ConsoleLine() << "File \"" << path << "\" not found (" << cause << ").";
    throw fileNotFound();
  }
  LoadText(path, std::string_view(reinterpret_cast<const char*>(file.Data()), file.Size()));
}

void bvhloader::LoadText(const std::string& name, std::string_view text) {
  // The counters, accumulators and fault start over, but root, nodes_ and joints stay. A loader
  // therefore takes one skeleton: the ROOT of a second text is refused.
  channelIndex = jointIndex = valueCount = pendingChannels = 0;
  ResetAccumulators();
  fault_.clear();
  if (verbose) oxu::ConsoleLine() << "File \"" << name << "\" found.";
  state = 0;
  text_ = text;
  oxu::animation::ForEachToken(text, [this](std::string_view token) {
    if (fault_.empty()) ParseToken(token);
  });
  text_ = {};
  // joints is filled only at the frame time, and this check has to come before FinishMotion, which
  // reads joints[0].
  if (fault_.empty() && joints.empty()) fault_ = "no \"Frame Time:\" header, so no motion";
  if (fault_.empty()) fault_ = FinishMotion(name);
  if (!fault_.empty()) {
    oxu::ReportLoadError("Motion", name, fault_);
    throw fileMalformed();
  }
  frameCount = static_cast<int>(joints[0]->frames.size());
  if (verbose) {
    oxu::ConsoleLine() << "framesNum = " << frameCount << "\n"
                       << "frametime = " << frameTime << "\n"
                       << valueCount / (3 * frameCount) - 1 << " bodyparts";
  }
}

std::string bvhloader::FinishMotion(const std::string& name) {
  // Both indices are back at 0 exactly when the last joint of a frame has its last value, so
  // anything else means a partial frame.
  const bool cut = channelIndex != 0 || jointIndex != 0;
  if (cut) {
    // The values stop inside a frame: the joints that already took it give it back, and its values
    // leave the count with it.
    int dropped = channelIndex;
    // Joints below jointIndex have already pushed this frame's matrix. With a six-channel root and
    // three-channel joints, stopping two values into the third joint drops 2 + 6 + 3 = 11 values.
    for (int j = 0; j < jointIndex; ++j) {
      joints[static_cast<size_t>(j)]->frames.pop_back();
      dropped += static_cast<int>(joints[static_cast<size_t>(j)]->channels.size());
    }
    valueCount -= dropped;
    oxu::ReportLoadError("Motion", name, "the last frame is cut short; it is dropped");
    channelIndex = jointIndex = 0;
    ResetAccumulators();
  }
  // Every node with children is posed by the figure at every frame of the root.
  const size_t frames = joints[0]->frames.size();
  // Walks the live tree and not joints, which was fixed at the frame time: a joint opened later
  // with a child of its own is missing there and has no frames.
  std::vector<const bvhjoint*> open{root};
  while (!open.empty()) {
    const bvhjoint* node = open.back();
    open.pop_back();
    if (node->children.empty()) continue;
    if (node->frames.size() != frames) return "joint \"" + node->name + "\" was added after the motion began";
    for (const bvhjoint* child : node->children) open.push_back(child);
  }
  // Only the rest pose: the figure stands still, and the line tells it from a motion that does.
  if (frames == 1 && !cut)
    oxu::ReportLoadError("Motion", name, "holds no motion frames; the figure keeps its rest pose");
  return "";
}

void bvhloader::Fail(std::string reason) {
  if (fault_.empty()) fault_ = std::move(reason);
}

std::string bvhloader::LineOf(std::string_view token) const {
  // Tokens fed one by one by a caller come without their text, and so without a line.
  const bool inText = !text_.empty() && token.data() >= text_.data() && token.data() < text_.data() + text_.size();
  return inText ? "line " + std::to_string(oxu::LineAt(text_, token.data())) + ": " : "";
}

bool bvhloader::ReadNumber(std::string_view token, const char* what, float& out) {
  const oxu::TextFloat read = ReadFloat(token);
  if (read.Refused()) {
    Fail(LineOf(token) + what + " " + oxu::DescribeRefusedNumber(token.data(), read));
    return false;
  }
  out = read.value;
  return true;
}

bvhjoint* bvhloader::NewNode(bvhjoint* parent) {
  int depth = 0;
  // Counts the ancestors, 0 for the root. A node with 256 of them is accepted, one with 257 is
  // not, and the loop bound ends the climb there.
  for (const bvhjoint* node = parent; node != nullptr && depth <= kMaxDepth; node = node->parent) ++depth;
  if (depth > kMaxDepth) {
    Fail("joints nested more than " + std::to_string(kMaxDepth) + " deep");
    return parent;
  }
  // Each node has its own allocation, so the raw pointers in parent, children and joints stay
  // valid when nodes_ grows.
  nodes_.push_back(std::make_unique<bvhjoint>());
  bvhjoint* node = nodes_.back().get();
  node->parent = parent;
  if (parent != nullptr) parent->children.push_back(node);
  return node;
}

bool bvhloader::ApplyKeyword(std::string_view token) {
  // The statements that need a node to work on.
  auto needsNode = [&]() {
    if (current != nullptr) return true;
    Fail("\"" + std::string(token) + "\" before ROOT");
    return false;
  };
  if (token == "HIERARCHY") {
    oxu::ConsoleLine() << state;
    return false;  // and on down: the state sees the token too
  } else if (token == "OFFSET") {
    if (!needsNode()) return true;
    state = 1;
    offsetIndex = 0;
  } else if (token == "ROOT") {
    // One skeleton a file: a second ROOT would take the motion values meant for the first.
    if (root != nullptr) {
      Fail(LineOf(token) + "a second ROOT (the file's skeleton is ROOT \"" + root->name + "\")");
      return true;
    }
    root = NewNode(nullptr);
    current = root;
    state = 4;
  } else if (token == "{") {
  } else if (token == "}") {
    // The root's closing brace leaves current in place, so it does not climb to the root's null
    // parent. Before ROOT both are null and nothing happens.
    if (current != root) {
      current = current->parent;
      state = 0;
    }
  } else if (token == "JOINT") {
    if (!needsNode()) return true;
    current = NewNode(current);
    // After a refused nesting current is still the parent, and state 3 would let the next token
    // rename it.
    if (fault_.empty()) state = 3;
  } else if (token == "CHANNELS") {
    if (!needsNode()) return true;
    state = 2;
  } else if (token == "End") {
    state = 5;
  } else if (token == "Site") {
    if (!needsNode()) return true;
    // An End Site becomes a node without a name. Being a child, it gets the joint above it into
    // joints, and its offset gives the last bone its end.
    current = NewNode(current);
    state = 0;
  } else if (token == "MOTION") {
    state = 7;
  } else if (token == "Frames:") {
    state = 8;
  } else if (token == "Frame") {
    state = 9;
  } else if (token == "Time:") {
    // The rest pose is built at the first frame time; another one would append a second rest
    // frame to every joint in the middle of its motion.
    if (!joints.empty()) {
      Fail("a second \"Frame Time:\" after the motion began");
      return true;
    }
    state = 10;
  } else {
    return false;
  }
  return true;
}

void bvhloader::ParseToken(std::string_view token) {
  // Every keyword starts with a letter or a brace; most tokens of a file are numbers.
  const char first = token.empty() ? '\0' : token[0];
  const bool mayBeKeyword = first == '{' || first == '}' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  // Keywords are tried before the state is looked at, so a word such as "End" cannot serve as a
  // joint name.
  if (mayBeKeyword && ApplyKeyword(token)) return;

  // States 0, 5, 7 and 9 have no case and drop the token. A joint name with a space thus keeps
  // only its first word.
  switch (state) {
    case 1:
      if (!ReadNumber(token, "OFFSET value", current->offset[offsetIndex])) return;
      if (++offsetIndex == 3) {
        state = 0;
        offsetIndex = 0;
      }
      break;
    case 2:
      // The first token is the count and the rest are names. For "3 Zrotation Xrotation Yrotation"
      // the list reaches size 3 at the last name and the statement closes; a count of 0 closes at
      // once.
      if (pendingChannels == 0) {
        pendingChannels = ReadInt(token);
      } else if (const int code = ChannelCode(token); code >= 0) {
        current->channels.push_back(code);
      }
      if (static_cast<int>(current->channels.size()) == pendingChannels) {
        state = 0;
        pendingChannels = 0;
      }
      break;
    case 3:
      current->name = std::string(token);
      if (const char* file = PartMeshFile(token)) {
        parts_.push_back(std::make_unique<rigid>(file));
        current->part = parts_.back().get();
        current->part->localMatrix[10] = 1.0f;
      }
      state = 0;
      break;
    case 4:
      root->name = std::string(token);
      state = 0;
      break;
    case 8:
      frameCount = ReadInt(token);
      state = 0;
      break;
    case 10:
      if (root == nullptr) {
        Fail("\"Frame Time:\" before ROOT");
        return;
      }
      if (!ReadNumber(token, "frame time", frameTime)) return;
      state = 11;
      current = root;
      BuildRestPose(root);
      if (joints.empty()) {
        Fail("ROOT \"" + root->name + "\" has no joints and no End Site");
        return;
      }
      for (const bvhjoint* joint : joints) {
        // State 11 indexes channels without a size test, so a joint with an empty list has to be
        // refused before the first value arrives.
        if (joint->channels.empty()) {
          Fail("joint \"" + joint->name + "\" has no channels");
          return;
        }
      }
      break;
    case 11: {
      // A skeleton that failed its checks takes no values, also from a caller feeding tokens itself.
      if (!fault_.empty()) return;
      float v = 0.0f;
      if (!ReadNumber(token, "motion value", v)) return;
      ++valueCount;
      bvhjoint* joint = joints[static_cast<size_t>(jointIndex)];
      switch (joint->channels[static_cast<size_t>(channelIndex)]) {
        case Xposition: translation.Translate(v, 0, 0); break;
        case Yposition: translation.Translate(0, v, 0); break;
        case Zposition: translation.Translate(0, 0, v); break;
        case Zrotation: rotationZ.RotateZ(ChannelRadians(v)); break;
        case Xrotation: rotationX.RotateX(ChannelRadians(v)); break;
        case Yrotation: rotationY.RotateY(ChannelRadians(v)); break;
      }
      // With a six-channel root and one three-channel joint, values 1 to 6 finish the root's frame
      // and 7 to 9 the joint's; jointIndex then wraps to 0 for the next frame.
      if (++channelIndex == static_cast<int>(joint->channels.size())) {
        joint->frames.push_back(translation * rotationZ * rotationX * rotationY);
        ResetAccumulators();
        channelIndex = 0;
        if (++jointIndex == static_cast<int>(joints.size())) jointIndex = 0;
      }
      break;
    }
    default:
      break;
  }
}

void bvhloader::BuildRestPose(bvhjoint* node) {
  // Pre-order without recursion: children are taken from the stack in declaration order.
  std::vector<bvhjoint*> open{node};
  while (!open.empty()) {
    bvhjoint* next = open.back();
    open.pop_back();
    Matrix4 rest;
    rest.Translate(next->offset[0], next->offset[1], next->offset[2]);
    next->frames.push_back(rest);
    // Nodes without children stay out of joints and so take no motion values; they keep just the
    // rest frame.
    if (!next->children.empty()) joints.push_back(next);
    // Pushed in reverse so that the first child is popped first and its whole branch precedes the
    // second child. Motion values are handed out in this order, so another order would give joints
    // each other's values.
    for (auto child = next->children.rbegin(); child != next->children.rend(); ++child) open.push_back(*child);
  }
}
