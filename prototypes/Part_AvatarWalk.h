// A walking figure on the pedestal of Part_Pedestal: a body animated by "..//meshes//avatar_walk.bvh"
// at 17 frames per second of scene time (frame position 17 t + 1000), drawn from the part groups of
// "..//meshes//human4.obj" with its joint transforms on the texture matrix of unit 0 (on top of a 0.02
// scale), under the material program, in both passes (it casts a shadow). Draws with the render
// thread's eye matrices and the debug overlay, writes the pointer's x copy to the console once per
// eye and frame, post-processes with screen-space ambient occlusion.
//
// A motion file that cannot be read is reported and the scene finishes (the run goes on).
#pragma once
#include "engine/HeadsetView.h"
#include "animation/body.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_AvatarWalk : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr float kFramesPerSecond = 17.0f;
  static constexpr float kFirstFrame = 1000.0f;

  TShader material;  // "Material1"
  TShader textured;  // "pointsVRSimpletextured": loaded, used by no pass
  TTexture texture;  // "..//resources//maxresdefault.jpg": loaded, used by no pass
  TShader post;      // screen-space ambient occlusion
  TMesh pedestal;    // "..//meshes//multi.obj"
  body* figure = nullptr;  // owned
  TMesh figureMesh;  // "..//meshes//human4.obj"

  Part_AvatarWalk() = default;
  ~Part_AvatarWalk() override;
  Part_AvatarWalk(const Part_AvatarWalk&) = delete;
  Part_AvatarWalk& operator=(const Part_AvatarWalk&) = delete;

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;

  // The figure's frame position at scene time t.
  static float FramePosition(float t) { return kFramesPerSecond * t + kFirstFrame; }
};
