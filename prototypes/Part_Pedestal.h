// A pedestal lit from a light circling above it, with a shadow map: the ring (sub-mesh 1 of
// "..//meshes//multi.obj") stands 2.2 above the origin and is drawn in the eye pass only; the base
// (sub-mesh 0) is drawn at a tenth of its size, raised by the controller's height, and casts the
// shadow. Draws with the render thread's eye matrices, shows the debug overlay, post-processes with
// screen-space ambient occlusion. Space rebuilds the post and material programs.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_Pedestal : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  TShader material;  // "Material1"
  TShader textured;  // "pointsVRSimpletextured": loaded, used by no pass
  TTexture texture;  // "..//resources//maxresdefault.jpg": loaded, used by no pass
  TShader post;      // screen-space ambient occlusion
  TMesh pedestal;    // "..//meshes//multi.obj"

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
};
