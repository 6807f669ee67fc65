// The lit-model group of the content:
//   c/temp/agalma3.objb   a stepped statue on a plinth, about 1.6 tall, standing on y 0 (one group);
//   c/temp/strat2.objb    strata: stacked slabs of rock, offset and tilted layer by layer (one group);
//   textures/reflection.jpg   a sky-to-ground gradient for the statue's reflection;
//   c/temp/sample1.jpg    a 2:1 panorama for the screen-space pass, twice the image size high: dusk sky over two mountain
//       ridges, the top row overhead, the foot the horizon, left and right edges meeting.
// The brush stroke these scenes also read, textures/stroke.jpg, is the sea group's
// (content/SeaAssets.h). Deterministic; CPU only; any thread.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "content/ObjbMesh.h"

namespace content {

ObjbMesh StatueMesh();
ObjbMesh StrataMesh();
cv::Mat DrawReflection(int size);
// The panorama, `height` rows and twice as many columns.
cv::Mat DrawSamplePanorama(int height);

std::vector<std::string> StatueAssetFiles(const std::string& root);
// Writes them with `imageSize` pixels per image side; false after a line naming what failed.
bool WriteStatueAssets(const std::string& root, int imageSize);

}  // namespace content
