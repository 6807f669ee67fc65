// The prototype scenes' group of the content:
//   resources/smoke.jpg          a soft grey puff on black (the smoke sprites' texture);
//   resources/maxresdefault.jpg  a dusk picture (the pedestal scenes' spare texture);
//   c/temp/lidar4.objb          the site the turning lidar scanner scans: a ground with columns,
//       blocks and an arch around the scanner's place (0, 5, 10);
//   c/temp/lidar_road.objb      the site the driving scanner scans: a road from z = -110 to 110 with
//       kerbs, posts every 10 units and building blocks on both sides;
//   both with their ground's top at kLidarGround, where the lidar scenes' walking figures stand;
//   c/walkers/about.txt          in the folder the pose exporter writes its posed figures into.
// The walker baker's sources, c/walkers2/mesh.0051.obj .. mesh.0056.obj, are frames of the walk cycle
// and come with it (content/SceneContent.h).
// Deterministic; CPU only; any thread.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace content {

cv::Mat DrawSmokePuff(int size);
cv::Mat DrawDuskPicture(int width, int height);

// The top of both scanned sites' ground, where the lidar scenes' walking figures stand: their motions
// walk around the hip at the origin, and at the scans' scale their soles rock between 2.7 and 3.0
// below it from heel to toe.
constexpr float kLidarGround = -2.8f;

struct ObjbMesh;
// The two scanned sites, one group each.
ObjbMesh LidarCourtMesh();
ObjbMesh LidarRoadMesh();

// Every file of the group under root.
std::vector<std::string> PrototypeAssetFiles(const std::string& root);
// Writes them at `imageSize` pixels per image side (the dusk picture 16:9 at that height); false after
// a line naming what could not be written.
bool WritePrototypeAssets(const std::string& root, int imageSize);

}  // namespace content
