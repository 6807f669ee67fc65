// The simulated lidar scanner of the lidar-tree scene. Constructing it constructs only its program
// (not loaded); in this build the scene is only constructed, so nothing loads it. Main thread.
#pragma once
#include "render/TShader.h"

struct TPointSampler {
  TShader program;
};
