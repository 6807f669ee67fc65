// The town point clouds of the lidar scenes, as a scanner in the street would capture them: a
// ground of streets and yards with houses of box walls and pitched roofs standing on it, and a
// scanned intensity per point (brighter on roofs and streets, darker on walls and yards). It is stored
// at a thousandth of its plan (120 units of streets are 0.12 of cloud), the scale the scenes fly at.
//   newresources/smalltown.ascb  the whole town
//   c/temp/smalltown.ascb        the same cloud, the crop tool's input
// The rest of the chain is the program's own tools, run by OXU_TOOL=PrepareTownClouds with the GL
// context the generator does not have: the crop's quarter (c/temp/smalltown2.ascb, copied to
// newresources/smalltown2.ascb), the two bakes (".ascbb") and their quantized forms
// (newresources/2.ascbbcomp from the whole town, newresources/smalltown2.ascbbcomp from the quarter).
// CPU only, deterministic.
#pragma once
#include <string>
#include <vector>

#include "content/ContentGenerator.h"

namespace content {

// The files of the town group under options.root.
std::vector<std::string> TownCloudFiles(const ContentOptions& options);

// Writes them; about 200000 x options.sceneFill points (at least 2000). False after error lines.
bool MakeTownClouds(const ContentOptions& options);

}  // namespace content
