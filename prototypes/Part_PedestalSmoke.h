// The pedestal's lit material prepared as in Part_Pedestal, but instead of the pedestal a fixed
// cloud of 1000 additive smoke sprites ("..//resources//smoke.jpg") around the scaled base: the
// generator is seeded with 42342 before the cloud, so every frame and pass shows the same cloud.
// Draws with the render thread's eye matrices, shows the debug overlay, post-processes with
// screen-space ambient occlusion. Space does nothing here.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_PedestalSmoke : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kSprites = 1000;
  static constexpr unsigned kCloudSeed = 42342;

  TShader material;  // "Material1"
  TShader smoke;     // "pointsVRSimpletexturedquad"
  TTexture texture;  // "..//resources//smoke.jpg"
  TShader post;      // screen-space ambient occlusion
  TMesh pedestal;    // "..//meshes//multi.obj": loaded, not drawn

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;

  // The cloud's sprites in drawing order: centre and turn (radians) of each, from the calling
  // thread's generator after seeding it with kCloudSeed.
  struct Sprite {
    float x, y, z, angle;
  };
  static void CloudSprites(Sprite (&out)[kSprites]);
};
