// The figure group of the content: the walking and running motions, the body-part meshes of the
// figure and the pedestal the prototype scenes stand it on, under <root>/meshes/:
//   avatar_walk.bvh, avatar_female_walk.bvh, avatar_run.bvh   BVH motions of one skeleton (root
//       "hip" with six channels, 18 joints with three rotation channels, End Sites), walking or
//       running on the spot, in centimetres, looping seamlessly: the walks around the hip at the
//       origin (the lidar scans frame it there, the pedestal's plinth stands under the feet), the run
//       with its feet on the ground at y 0 (the pose exporter's preview stands it on the ground grid);
//   human4.obj, human5.obj, human.mtl   the figure's 19 body parts, one "o" object and one material
//       each: human4 in the part order and placement of the figure's fixed-function draw, human5 in
//       reverse order (object j is the part of group 18 - j) placed for the shaded draw, as the pose
//       exporter saves it;
//   multi.obj, multi.mtl   the pedestal: object 0 the plinth (drawn at a tenth of its size, its top
//       where the figure's feet are), object 1 a ring drawn above the figure.
// Deterministic: the same bytes on every run. CPU only.
#pragma once
#include <string>
#include <vector>

namespace content {

struct Gait {
    int period10 = 135;       // frames of one stride, times 10 (13.5 frames)
    int strides = 6;          // the motion holds this many strides, so its end meets its start
    double frameTime = 1.0 / 17.0;
    double thigh = 26, knee = 58, ankle = 12;  // swing amplitudes in degrees
    double arm = 22, elbow = 18, elbowBase = 14, armOut = 6;
    double bob = 1.6, sway = 1.2, twist = 6, tilt = 3, lean = 2;
    double hipHeight = 0;  // the hip's height above the origin, in centimetres

    int MotionFrames() const { return period10 * strides / 10; }
    static Gait Walk();
    static Gait FemaleWalk();
    static Gait Run();
};

// The BVH text of a gait.
std::string MotionText(const Gait& gait);

enum class FigureLayout { FixedFunction, Shaded };
// The OBJ text of the figure's parts for one draw path ("mtllib human.mtl").
std::string FigureMeshText(FigureLayout layout);
std::string FigureMaterialText();
std::string PedestalMeshText();
std::string PedestalMaterialText();

// Every file of the group under root.
std::vector<std::string> FigureAssetFiles(const std::string& root);
// Writes them; false after a line naming the file that could not be written.
bool WriteFigureAssets(const std::string& root);

}  // namespace content
