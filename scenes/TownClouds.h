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

// OXU_TOOL=CheckTownClouds: reads each product of the town chain with the reader that uses it, the
// quarter "..//newresources//smalltown2.ascb" (TPointCloud::Load) and the quantized clouds the lidar
// scenes read, "..//newresources//2.ascbbcomp" and "..//newresources//smalltown2.ascbbcomp"
// (TPointCloud::LoadCompressed). 0 when all three read, else 1 after the loader's line for each one
// that does not and one line saying the clouds must be made again. The town helper of the two
// commands (scripts/common.sh) runs it before it calls the clouds up to date.
int CheckTownClouds();

}  // namespace oxu
