// The lines and frame-rate-graph group of the content, under <root>/c/ (the program's "c://"):
//   plyexports/Segment_00000.bin .. Segment_00249.bin   segment meshes: a slowly turning vase-like
//       surface of revolution, y from 0 to 2000 around the axis x = z = 0, its wobble one step further
//       round in each file so the last file flows into the first;
//   plyexports/RouterCollection_00000.bin .. _00249.bin   the router collection of the same number:
//       rings cut through that file's surface at evenly spaced heights (centred on the origin, so
//       the scene's scale of 0.001 brings them into a unit box), each with one value point per path
//       point whose first component (0.3 to 3.3) is a shading of the surface along the ring;
//   temp/1.fps, temp/2.fps, temp/3.fps   frame-rate logs of three made-up runs in the writer's own
//       line form ("time , rate"), rates smoothed the way the logger smooths them.
// detail scales the ring and sector counts and the logs' lengths (1 for the program, small for tests).
// Deterministic: the same bytes on every run. CPU only.
#pragma once
#include <string>
#include <vector>

namespace content {

constexpr int kRouterFiles = 250;

std::vector<std::string> RouterAssetFiles(const std::string& root);
// Writes them; false after a line naming the file that could not be written.
bool WriteRouterAssets(const std::string& root, double detail);

}  // namespace content
