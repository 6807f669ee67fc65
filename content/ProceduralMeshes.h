// The eight particle-source meshes of the show, built procedurally. `detail` scales every tessellation
// (1 for the show; small values give tiny meshes for tests). Shapes come out about two to five units
// across; the generator then frames each as the show's camera frames the sets (ObjbMesh::FrameAndFill
// with kShowMeshHalfSide).
// CPU only; any thread may build any of them.
#pragma once
#include <string>
#include <vector>

#include "content/ObjbMesh.h"

namespace content {

ObjbMesh BuildTorusKnot(float detail);        // a (2, 3) torus knot tube
ObjbMesh BuildSpiralShell(float detail);      // a logarithmic seashell spiral
ObjbMesh BuildCrystalCluster(float detail);   // faceted crystals radiating from a core
ObjbMesh BuildOnionShells(float detail);      // nested noise-displaced shells
ObjbMesh BuildBlobSphere(float detail);       // a sphere with fractal-noise displacement
ObjbMesh BuildRingStack(float detail);        // stacked rippling annuli
ObjbMesh BuildLissajousBundle(float detail);  // a bundle of thin Lissajous tubes
ObjbMesh BuildSeatedFigure(float detail);     // a seated statue on a lotus base, layered inside

// The largest half side of a show mesh's box: the show's shots frame every set at this size, centred
// on the origin.
constexpr float kShowMeshHalfSide = 1.45f;

struct ShowMesh {
    const char* fileName;  // in the "other" folder
    int multiplier;        // the show's first sample multiplier for this mesh
    ObjbMesh (*build)(float detail);
};

// The show's particle sets 0 to 7 in order.
const std::vector<ShowMesh>& ShowMeshes();

}  // namespace content
