// The night sea's meshes, in the scene's units (1 unit about 1 m), every one wholly inside the box its
// particle sampler keeps:
//   BuildBoatScene   a sailing boat moored beside a jetty, all at y >= 0 (the scene sinks it by its
//                    draught): group 0 the hull (keel to gunwale, along z, bow at +z), 1 the floor
//                    boards, thwarts, oars and the lantern's pole, 2 the mast and boom, 3 the sail,
//                    4 the lantern at kLanternPosition, 5 the jetty along z on the port side (-x);
//   BuildCar         a long two-door coupe along x, wheels on y -0.5, one group;
//   BuildHeads       seven great heads standing at y >= 0 about the origin, their surfaces cut into
//                    bands and pushed out of line, each over smaller shells of itself, one group each;
//   BuildEyes        a pair of eyeballs at x -0.22 and 0.22 (radius 0.13) looking along +z, one group;
// `detail` scales every tessellation. CPU only; any thread.
#pragma once
#include "content/MeshBuilder.h"
#include "content/ObjbMesh.h"

namespace content {

constexpr V3 kLanternPosition{0.0f, 2.35f, 3.4f};

ObjbMesh BuildBoatScene(float detail);
ObjbMesh BuildCar(float detail);
ObjbMesh BuildHeads(float detail);
ObjbMesh BuildEyes(float detail);

// An axis-aligned box from `low` to `high`, one quad of two triangles a face, facing out.
void AddBox(MeshBuilder& builder, V3 low, V3 high, V3 colour);

}  // namespace content
