// The asset groups of the production scenes beyond the show, one per scene, and the images they share:
//   "scene images"          newresources/wood2.jpg, newresources/marble.jpg, c/temp/skybox.bmp (4 x 3 cross)
//   "ParticleShadow scene"  c/walkers2/mesh.0001.objb .. the walk cycle's frames (56 for the scene),
//                           c/walkers2/mesh.0051.obj .. mesh.0056.obj (frames 51 to 56 of the same
//                           cycle as OBJ text, ObjText: the sources the walker baker bakes into those
//                           frames' ".objb"; only the frames the cycle has), newresources/agalma3.objb,
//                           newresources/island.objb
//   "ParticleShadowSkull scene"  newresources/agalma3cut.objb, newresources/cupidhead.objb
//   "ParticleShadowForest scene"  newresources/standing.objb (the figure's particles),
//                           newresources/standing3.objb (the figure meshes), newresources/buffalo.objb
//                           (the herd's walk cycle, one pose a group)
//   "ParticleShadowRainbow scene"  newresources/people.objb (the crowd's particles),
//                           newresources/cheetah2.objb (the cheetahs' gallop, 160 groups), newresources/bg03.jpg,
//                           newresources/city3.jpg, newresources/moon.jpg (content/RainbowSceneAssets.h);
//                           it draws the forest's buffalo.objb
//   "lidar scenes"          newresources/lidar4.objb (the site the lidar-tree scene scans: a clearing
//                           with trees), newresources/bird.objb, newresources/agalma2.objb (the statue
//                           of both lidar scenes), newresources/floralPost.png (the frame's lace tile)
//   "ParticleShadowBoat scene"  newresources/sceneboat.objb (the boat and its jetty), gto.objb (the car),
//                           headsgarbled.objb (the heads), eyes.objb (the particles' meshes),
//                           agalma3simple.objb (the walking statues), boattex.jpg, wood1.jpg; it also reads
//                           the walker scene's island.objb, the rainbow's moon.jpg and the scene images
//   "KinectEffect scene"    newresources/oxuplane.objb, newresources/foryourlove.objb and the depth
//                           recording newresources/3/D_%05d.tiff, Dv%05d.tiff from frame 175 on
//   "Start scene"           c/temp/oxuplane.objb, c/temp/foryourlove.objb: the KinectEffect scene's two
//                           meshes at the opening prototype's sampler settings, the letters raised to
//                           y 2.45 and the heart to y 1 before its camera
// The sampled meshes are shaped so that the scene's particle sampler, with the scene's arguments,
// fills its grid exactly once (ContentOptions::sceneFill of it for the test variant): every draw
// lands in a texel of its own, so no part of a mesh is overwritten by the ring of the sampler and no
// texel is left empty (ObjbMesh::FillGrid). The walk cycle's frames, whose triangles take a fixed 103
// draws each, end less than one triangle past it; the crowd, one group, is dealt out so that any run
// of it holds everyone (content/RainbowSceneAssets.h).
// Every picture but the sky cross (loaded with the red-blue swap) is loaded without it and is written
// for that read (ForUnswappedRead). CPU only; each group is made on the calling thread and its own workers.
#pragma once
#include <string>
#include <vector>

#include "content/ContentGenerator.h"
#include "content/MeshBuilder.h"
#include "content/ObjbMesh.h"

namespace content {

struct SceneAssetGroup {
    std::string name;
    std::vector<std::string> files;
};

// The groups and their files under options.root.
std::vector<SceneAssetGroup> SceneAssetGroups(const ContentOptions& options);

// Makes the group of that name. False, after error lines naming the files, when anything failed.
bool MakeSceneAssetGroup(const ContentOptions& options, const std::string& name);

// The walk-cycle frames whose OBJ text the generator writes beside them: the six the walker baker
// ("c://walkers2//mesh.%04d.obj", tools/Part_AOBaker.h) bakes into their ".objb".
constexpr int kFirstBakedWalkerFrame = 51;
constexpr int kLastBakedWalkerFrame = 56;

// The first recorded frame number the Kinect-effect scene plays.
constexpr int kFirstRecordedFrame = 175;

// Frame `frame` (1 to frames) of a walk cycle of `frames`, in the scene's units (feet on y 0, about 3.5
// tall, walking towards -z in place): the walker baker's preview stands it on its ground grid, the
// lidar-tree scene on its ground, and the particle-shadow scene's walker programs put it on the island
// (y -1.55). Every frame has the same triangles in the same order, only
// moved, so a sample of the sampler stays on the same spot of the body from frame to frame. `detail`
// scales the tessellation.
ObjbMesh BuildWalkerFrame(int frame, int frames, float detail);

// The finest tessellation at which a walk-cycle frame has at most `triangles` triangles.
float WalkerDetailFor(int64_t triangles);

// The herd's walk cycle: `frames` groups, group g a buffalo's pose at phase g / frames (facing +x, hooves
// on y 0), every group the same triangles moved; in units of 1 / 0.006 m, the scale the herd is drawn
// at. `detail` scales the tessellation.
ObjbMesh BuildBuffaloWalk(int frames, float detail);

// The lettered plane "OXU" (3.2 x 1.8 units about `at`, facing +z, wood with pale letters) and the
// heart (about 1.4 units across, centred on `at`), each in nested layers (one group each) until a
// sampler of `multiplier` draws fills `texels` texels exactly. `detail` scales the plane's
// tessellation.
ObjbMesh BuildLetterPlaneCloud(int multiplier, int64_t texels, float detail, V3 at);
ObjbMesh BuildHeartCloud(int multiplier, int64_t texels, V3 at);

// The number of triangles of a mesh.
int64_t TriangleCount(const ObjbMesh& mesh);

}  // namespace content
