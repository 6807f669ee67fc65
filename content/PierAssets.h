// The pier group of the content:
//   meshes/pier.obj   a wooden pier on the ground plane around the origin, one "o" object per part in
//       this order: 0 deck, 1 posts, 2 railing, 3 lamp posts, 4 steps, 5 benches (six objects);
//   meshes/cube.obj   a cube from -1 to 1, one object;
//   meshes/boat.obj   a rowing boat along x about the origin (hull, thwarts, oars), one object;
//   meshes/boattex.jpg   painted planks for the boat;
//   meshes/wood1.jpg, meshes/wood2.jpg   wood grain, a warm and a grey one (tiling);
//   resources/moon2.jpg   a grey cratered moon on black.
// Every scene loads the pictures without the red-blue swap; they are written for that read
// (ForUnswappedRead). Deterministic; CPU only; any thread.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace content {

std::string PierMeshText();
std::string CubeMeshText();
std::string BoatMeshText();
cv::Mat DrawWood(int size, bool grey);
cv::Mat DrawMoon(int size);
// Grey wood planks painted in bands of red (the boats' hull paint).
cv::Mat DrawBoatPaint(int size);

std::vector<std::string> PierAssetFiles(const std::string& root);
// Writes them with `imageSize` pixels per image side; false after a line naming what failed.
bool WritePierAssets(const std::string& root, int imageSize);

}  // namespace content
