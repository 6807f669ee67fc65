// An opening scene: two particle sets of 1100 x 1100 points, seeded from the surfaces of a plane and
// a heart mesh, each moved by its own compute program through the shared curl and Voronoi fields
// and drawn as points while the camera dollies slowly along -z. Space rebuilds both compute programs
// (with fresh storage) and the particles program (the earlier one deleted) and restarts the clock.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TextureObject.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_Start : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGrid = 1100;

  TShader material;
  TShader post;
  TShader particles;
  TTexture wood;
  TextureObject firstSource;
  TextureObject secondSource;
  ParticleComputeShader firstParticles;
  ParticleComputeShader secondParticles;

  void Init() override;
  void LoadShaders() override;
  void UpdateParticles();
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;

  // The camera's z at scene time t: 5.7 units out, closing at 0.2 per second.
  static float CameraZ(float t);
};
