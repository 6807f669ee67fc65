// Part_LidarAOStart: the lidar start scene, one of the production scenes.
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
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "scenes/TPointListRecord.h"

class Part_LidarAOStart : public Part {
 public:
  Part_LidarAOStart() = default;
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
  // Loads the scene's point program into programs[0] (the town cloud's, which the bake also draws with).
  void LoadShaders();

  TShader programs[9];
  TTexture textures[2];
  TextureObject particleSources[1];
  TMesh meshes[3];
  FpsLogger frameLog;
  CameraPath cameraPath;
  TPointListRecord bakeLists;
  std::vector<TVector> listA;
  std::vector<TVector> listB;
  int64_t values[4] = {};
  int32_t value = 0;
  bool flag = false;
};

// The offline tool this scene's source carries; OXU_TOOL runs it on the render thread. It bakes
// "..//newresources//smalltown2.ascb" into "..//newresources//smalltown2.ascbb" (2000 x 2000, 520
// passes, the upper views always jittered) and returns the exit code: 0, or 1 after one line naming
// the file.
int BakeTown2AO(Part_LidarAOStart& scene);
namespace oxu {
int RunBakeTown2AO(Data_Interface& engine);
}  // namespace oxu
