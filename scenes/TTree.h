// The procedural tree record of the forest scene: branches grown from a seed, packed into a
// 250 x 259 float texture. In this build the forest scene is only constructed, so the record is too.
// Construction makes no GL call (main thread).
#pragma once
#include <cstdint>
#include <vector>

#include "math/TSpline.h"

struct TTree {
  TTree() = default;

  uint32_t texture = 0;            // GL texture name, 0 until created
  std::vector<TSpline> branches;   // one curve per branch
  float growth = 0.0f;
  int index = 0;
  float time = 0.0f;
  float* buffer = nullptr;         // packed texels, null until the texture exists
  bool textureCreated = false;
  int16_t branchCounter = 0;
};
