// The flying-figure group of the content:
//   c/temp/Flying1.objb   a figure with spread wings about the origin, about 5 units across, its
//       triangles repeated so that the scene's sampling (multipliers 10 and 26 into a 1000 x 1000
//       grid) covers the grid once over;
// The scene's statue, c/temp/agalma3.objb, is the statues group's (content/StatueAssets.h).
// Deterministic; CPU only; any thread.
#pragma once
#include <string>
#include <vector>

#include "content/ObjbMesh.h"

namespace content {

// An ellipsoid of half sizes (rx, ry, rz) centred at (cx, cy, cz) appended to `group`, coloured
// (r, g, b) in the file's -1..1 range, `rings` x 2 `rings` quads.
void AppendEllipsoid(ObjbGroup& group, const float centre[3], const float radii[3], const float colour[3], int rings);

ObjbMesh BuildFlyingFigure();

std::vector<std::string> HugAssetFiles(const std::string& root);
// False after a line naming what failed.
bool WriteHugAssets(const std::string& root);

}  // namespace content
