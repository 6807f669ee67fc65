// The town point clouds of the lidar scenes, as a scanner in the street would capture them: a
// ground of streets and yards with houses of box walls and pitched roofs standing on it, and a
// scanned intensity per point (brighter on roofs and streets, darker on walls and yards). It is stored
// at a thousandth of its plan (120 units of streets are 0.12 of cloud), the scale the scenes fly at.
// The old town covers 120 x 120 units around the origin; a newer quarter of lower houses carries it on
// to 100 units along +z, and a road leaves it the other way to -100 units, outside the crop's
// quarter, so the box stays centred on the old town and the cropped quarter holds the old town's
// points alone. The lidar-tree scene's near town, which flies past along -z, shows the new quarter
// after the old town.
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

// Writes them; about 200000 x options.sceneFill points (at least 2000) in the old town and, at the
// same density, the new quarter and the road (about a third more). False after error lines.
bool MakeTownClouds(const ContentOptions& options);

}  // namespace content
