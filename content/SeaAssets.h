// The sea group of the content:
//   c/temp/seaplane.objb   a flat sea, 40 x 40 units on y = 0 about the origin, one group, normals up;
//   c/temp/agalma2.objb    a turned statue 2 units tall standing on the origin, one group;
//   textures/sky2.jpg      a blue sky with soft cloud bands (tiling);
//   textures/reflection2.jpg   a shimmering horizon of warm lights on dark water (tiling);
//   textures/stroke.jpg    one soft white brush stroke on black.
// The pictures are written for the scene's read without the red-blue swap (ForUnswappedRead).
// Deterministic; CPU only; any thread.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "content/ObjbMesh.h"

namespace content {

ObjbMesh SeaPlaneMesh();
ObjbMesh SeaStatueMesh();
cv::Mat DrawSky(int size);
cv::Mat DrawHorizonLights(int size);
cv::Mat DrawStroke(int size);

std::vector<std::string> SeaAssetFiles(const std::string& root);
// Writes them with `imageSize` pixels per image side; false after a line naming what failed.
bool WriteSeaAssets(const std::string& root, int imageSize);

}  // namespace content
