// BVH motion loader: the whole token machine over arbitrary text, then the promise a loaded motion
// makes to the figure that draws it: every joint with children holds one matrix per frame.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "animation/bvhloader.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    bvhloader motion("fuzz.bvh", std::string_view(reinterpret_cast<const char*>(data), size));
    if (motion.root == nullptr || motion.joints.empty() || motion.joints[0] != motion.root) std::abort();
    if (motion.frameCount < 1 || static_cast<size_t>(motion.frameCount) != motion.root->frames.size()) std::abort();
    std::vector<const bvhjoint*> open{motion.root};
    while (!open.empty()) {
      const bvhjoint* node = open.back();
      open.pop_back();
      if (node->children.empty()) continue;  // the figure reads only a leaf's offset
      if (static_cast<int>(node->frames.size()) != motion.frameCount) std::abort();
      for (const bvhjoint* child : node->children) open.push_back(child);
    }
  } catch (const fileMalformed&) {
  }
  return 0;
}
