// Part_ParticleShadowBoat: the boat scene, one of the production scenes.
// The start-up constructs it beside the show and leaves it idle: in this build its members are
// constructed in their default state (programs unloaded, textures empty, meshes and particle
// sources empty) and its operations only keep the base fields current, so driving it is safe but
// draws nothing.
//
// Construction runs on the main thread and makes no GL call, reads no file and starts no thread;
// every operation runs on the render thread.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Part.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "assets/TextureObject.h"
#include "assets/TMesh.h"
#include "assets/ParticleComputeShader.h"
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"

class Part_ParticleShadowBoat : public Part {
 public:
  Part_ParticleShadowBoat() = default;
  // Keeps renderer and eye current; draws nothing.
  void Render(Data_Interface* engine) override;
  // Copies the time step and pointer position, advances time and frameCount.
  void Update(Data_Interface* engine) override;
  void Hook2() override;
  void OnAction() override;
  void Hook4() override;
  // Nothing to load while the scene is idle.
  void Init() override;
  void PostInit() override;

  TShader programs[7];
  TTexture textures[6];
  TextureObject particleSources[42];
  TMesh meshes[2];
  // Grid size and field textures are set by Init before the program loads.
  ParticleComputeShader compute[1];
  FpsLogger frameLog;
  CameraPath cameraPath;
  // The second camera matrix handed to the particle program as "MVP2"; nothing assigns it, so it is
  // zero (not undefined) while the scene is idle.
  float secondCamera[16] = {};
};
