// The rainbow scene's own assets: two meshes, in the scene's units (1 unit about 1 m, y up, the ground
// at y 0), and the city's skyline:
//   BuildCrowd       "people.objb": a crowd of kCrowdSize people standing on the ground over a disc
//                    of radius kCrowdRadius about the origin, facing inwards, some with their arms up,
//                    in clothes of every hue. The ground under the giant buffalo the scene stands at
//                    the centre, a lane along z = -1, where the camera starts among the people and
//                    backs out along +x, and the ground the herd of cheetahs runs over and the
//                    camera looks at it across are left clear. One group, the triangles dealt out a person
//                    at a time, repeated and cut so that the particle sampler's draws just fill the
//                    grid.
//   BuildCheetahRun  "cheetah2.objb": a cheetah's rotary gallop, one pose a group: a long, low body
//                    on four long legs, a small head leading along +z and a long tail behind. The
//                    scene turns the runners half about y and draws them at kRunnerDrawScale, so they
//                    face -z, the way they run, and lifts them kRunnerLift above its ground.
//   DrawCity         "city3.jpg": white towers on black with dark windows. The scene's billboard
//                    darkens what lies behind it by the image, so the towers stand black against the
//                    glowing horizon.
// `detail` scales every tessellation. Everything comes from fixed seeds (the project's generator) and
// fixed hash noise: the same arguments give the same meshes. CPU only; any thread.
#pragma once
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "content/MeshBuilder.h"
#include "content/ObjbMesh.h"

namespace content {

// --- the crowd --------------------------------------------------------------------------------------

constexpr int kCrowdSize = 360;
constexpr float kCrowdRadius = 11.5f;
// No two people stand closer than this (between the points they stand on).
constexpr float kCrowdSpacing = 0.55f;

struct CrowdFigure {
    float x = 0, z = 0;   // where the person stands
    float height = 1.75f;
    float facing = 0;     // radians about +y; 0 faces +z, pi / 2 faces +x
    int armsRaised = 0;   // 0, 1 (the right arm) or 2
    V3 clothes;           // 0 to 1
    V3 skin;
};

// The crowd's people, always the same kCrowdSize whatever the grid.
std::vector<CrowdFigure> CrowdLayout();

// Whether (x, z) lies on ground the crowd leaves clear: the buffalo's stand, the camera's lane or
// the herd's run and its view (HerdKeepsClear).
bool CrowdKeepsClear(float x, float z);

// --- the herd's run, as the scene moves it ----------------------------------------------------------

// The scene draws its five runners while 6 < t < 21.2 and its camera there with a vertical field of
// 45 degrees on a 16:9 picture.
constexpr int kHerdSize = 5;
constexpr float kHerdStart = 6.0f, kHerdEnd = 21.2f;
// The tallest person, and how far from where they stand their body reaches (arms and all).
constexpr float kPersonTop = 1.95f, kPersonReach = 0.45f;

struct HerdFrame {
    V3 eye, target;              // the camera, without its shake
    V3 runner[kHerdSize];        // the middle of each runner's body, its root motion taken out
};
// The scene's herd and camera at scene time t (kHerdStart < t < kHerdEnd): the runners' places come
// from the scene's generator draws from its seed, the same in every frame.
HerdFrame HerdAt(float t);

// Whether a person standing at (x, z) would stand on a runner's way or reach into the camera's line to
// a runner in the picture (below kPersonTop, within kPersonReach) at any time of the run. Built once,
// on a 0.1 grid over the crowd's disc; any thread.
bool HerdKeepsClear(float x, float z);

// One person, on the ground at their place.
void AddPerson(MeshBuilder& builder, const CrowdFigure& figure, float detail);

// The whole crowd as the sampler reads it: every person's triangles in a shuffled order of their own
// (their smallest first; none the sampler draws nothing on), dealt out a triangle of each person at a
// time, the list taken round again and cut at the first triangle where the sampler's draws at
// `multiplier` over the quantized mesh reach `texels` x `fill`. However small the grid, the crowd
// keeps its people and its size, and the grid holds points from all of them.
ObjbMesh BuildCrowd(int multiplier, int64_t texels, double fill, float detail);

// --- the runners ------------------------------------------------------------------------------------

constexpr float kRunnerDrawScale = 0.6f;
constexpr float kRunnerLift = 0.4f;
// The paws touch y kRunnerGround in the mesh: the scene's ground once lifted and scaled.
constexpr float kRunnerGround = -kRunnerLift / kRunnerDrawScale;
// Two strides over the cycle, each carrying the body kRunnerStride along +z with the paws planted on
// the ground while they bear it (the root motion of a run). Over the scene's 160 frames that is
// 0.05 a frame, the 0.03 units at the drawing scale that the scene's herd takes back per animation
// group: the runners move smoothly where the scene moves them.
constexpr int kRunnerStrides = 2;
constexpr float kRunnerStride = 4.0f;

// The gallop's joints at one frame of a cycle of `frames`, in mesh units. Legs in the order left hind,
// right hind, right fore, left fore: the rotary gallop's footfalls, each a tenth of the stride after
// the one before within a pair and the fore pair half a stride after the hind pair.
struct RunnerPose {
    V3 hip, shoulder, spineTop;  // the spine's ends and the top of its arch
    V3 neck, head, nose;
    V3 tail[4];                  // base to tip
    V3 top[4], knee[4], paw[4];  // each leg
    bool planted[4];             // the paw bears weight on the ground
};
constexpr int kLeftHind = 0, kRightHind = 1, kRightFore = 2, kLeftFore = 3;

RunnerPose CheetahPose(int frame, int frames);

// `frames` groups, group g the pose of frame g; every group the same triangles, only moved.
ObjbMesh BuildCheetahRun(int frames, float detail);

// --- the city ---------------------------------------------------------------------------------------

// A square image of `size` pixels. Seeds the calling thread's generator.
cv::Mat DrawCity(int size);

}  // namespace content
