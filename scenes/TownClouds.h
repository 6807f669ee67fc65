// The town clouds of the lidar scenes (Part_LidarAO, Part_LidarAOStart, Part_DEMOLidarTree): their
// quantized baked forms, "..//newresources//2.ascbbcomp" and "..//newresources//smalltown2.ascbbcomp",
// are not written by the content generator but by the town chain run through the program,
// OXU_TOOL=PrepareTownClouds (which ./play.sh and ./test.sh run after the generator).
#pragma once
#include <string>

class TPointCloud;

namespace oxu {

// The command that makes the town clouds, as run in the runtime tree's bin/ folder.
inline constexpr char kTownCloudsCommand[] = "OXU_TOOL=PrepareTownClouds ./oxu";

// TPointCloud::LoadCompressed(path) into cloud. When it fails, the loader's own line ("Point cloud:
// <file>: <what is wrong>") is followed by one line for `scene` naming the file and the command that
// makes it; false then, with the cloud empty.
bool LoadTownCloud(TPointCloud& cloud, const std::string& path, const char* scene);

}  // namespace oxu
