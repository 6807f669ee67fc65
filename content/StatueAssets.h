// The lit-model group of the content:
//   c/temp/agalma3.objb   a stepped statue on a plinth, kStatueHeight tall, its middle at y kStatueMiddle
//                         (one group), sized for a camera circling 0.15 from the vertical through it;
//   c/temp/strat2.objb    strata: ten stacked slabs of rock offset layer by layer, 180 x 140 units across
//                         and 40 high (one group), for a scene that draws it at a tenth of that;
//   textures/reflection.jpg   a sky-to-ground gradient for the statue's reflection;
//   c/temp/sample1.jpg    a 2:1 panorama for the screen-space pass, twice the image size high: dusk sky over two mountain
//       ridges, the top row overhead, the foot the horizon, left and right edges meeting.
// The brush stroke these scenes also read, textures/stroke.jpg, is the sea group's
// (content/SeaAssets.h). The pictures are written for the scenes' read without the red-blue swap
// (ForUnswappedRead). Deterministic; CPU only; any thread.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "content/ObjbMesh.h"

namespace content {

constexpr float kStatueHeight = 0.1f;
constexpr float kStatueMiddle = 0.1f;

ObjbMesh StatueMesh();
ObjbMesh StrataMesh();
cv::Mat DrawReflection(int size);
// The panorama, `height` rows and twice as many columns.
cv::Mat DrawSamplePanorama(int height);

std::vector<std::string> StatueAssetFiles(const std::string& root);
// Writes them with `imageSize` pixels per image side; false after a line naming what failed.
bool WriteStatueAssets(const std::string& root, int imageSize);

}  // namespace content
