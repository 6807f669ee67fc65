// A tool in the shape of a prototype scene. Its Init bakes 40 poses of a running figure
// ("..//meshes//avatar_run.bvh") into mesh files "c://walkers//Avatar_Run_%05d.objb", pose i at
// frame position 1000 + 0.35 i: the body-part mesh "..//meshes//human5.obj" (19 parts, part j the
// figure's part 18 - j) posed through body::DrawShaded, which records each part's model matrix in
// its group, then saved with each group j taking the matrix recorded for group 18 - j and group 11
// (which takes group 7's) collapsed onto the origin. Its frames afterwards preview the last figure
// with the fixed-function pipeline over the ground grid, looping frames 1000 to 1014 once per second.
//
// The folder "c://walkers//" is made when it is missing. The export's outcome is the scene's: when
// the folder cannot be made or does not take new files, when the motion or the pose mesh cannot be
// read (its loader names the file, the scene's line then says what that stops), when the pose mesh is
// not made of exactly the figure's 19 parts (the mesh file named), or when a pose file cannot be
// written, one line says so, no later pose is tried, and the scene finishes as one that cannot run
// (played alone, the run ends with code 1). Only poses written are reported done ("Exporting: <file>      : i/40").
// Only the last figure is kept (and freed with the scene).
#pragma once
#include <string>

#include "engine/HeadsetView.h"
#include "animation/body.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"

class Part_AvatarExporter : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kPoses = 40;
  static constexpr int kParts = 19;
  static constexpr const char* kPoseMeshPath = "..//meshes//human5.obj";
  static constexpr int kCollapsedPart = 7;  // its matrix is zeroed before saving
  static constexpr const char* kFolder = "c://walkers//";

  TShader material;  // never built; handed to body::DrawShaded
  TShader post;      // screen-space ambient occlusion
  body* figure = nullptr;  // the figure of the last exported pose; owned
  TMesh figureMesh;  // "..//meshes//human4.obj", the preview's parts
  float firstFrame = 1000.0f;
  float lastFrame = 1014.0f;

  Part_AvatarExporter() = default;
  ~Part_AvatarExporter() override;
  Part_AvatarExporter(const Part_AvatarExporter&) = delete;
  Part_AvatarExporter& operator=(const Part_AvatarExporter&) = delete;

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;

  // "c://walkers//Avatar_Run_%05d.objb" of pose i.
  static std::string PosePath(int i);
  // The frame position of pose i: first + (last - first) (i / 40), single precision.
  float PoseFrame(int i) const;

 private:
  // Makes the folder when it is missing and checks that it takes files; false (the scene finished)
  // when it cannot be made or written.
  bool PrepareFolder();
  // One export step; false (the scene finished) when the motion or the pose mesh could not be read,
  // the pose mesh does not fit the figure or the pose file was not written: nothing more is exported.
  bool ExportPose(int i);
  // The line, then the scene finishes as one that cannot run.
  void Fail(const std::string& line);
};
