// Part_LidarAO: the lidar ambient-occlusion scene, one of the production scenes.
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
#include <opencv2/core.hpp>

#include "engine/Part.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "assets/TextureObject.h"
#include "assets/TMesh.h"
#include "assets/ParticleComputeShader.h"
#include "assets/CameraPath.h"
#include "scenes/TPointListRecord.h"

class Part_LidarAO : public Part {
 public:
  Part_LidarAO() = default;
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
  TTexture textures[1];
  TextureObject particleSources[1];
  TMesh meshes[3];
  // Grid size and field textures are set by Init before the program loads.
  ParticleComputeShader compute[1];
  cv::Mat greyFrames[2];
  cv::Mat flowField;
  // The quarter-size picture read back each frame; null until the scene draws.
  uint8_t* readBack = nullptr;
  int32_t flowFrameCounter = 0;
  CameraPath cameraPath;
  TPointListRecord bakeLists;
  std::vector<TVector> listA;
  std::vector<TVector> listB;
  int64_t values[4] = {};
  int32_t value = 0;
  bool flag = false;
};

// The offline tools this scene's source carries; OXU_TOOL runs them on the render thread.
// BakeTownAO bakes "..//newresources//smalltown.ascb" into "..//newresources//smalltown.ascbb" with the
// jitter of the upper views switched on (700 x 700, 6 passes); CropTownPoints writes the quarter of
// "c://temp//smalltown.ascb" below x -0.01, y 10 and z -0.005 (the cloud centred first) into
// "c://temp//smalltown2.ascb". Each returns the exit code: 0, or 1 after one line naming the file.
int BakeTownAO(Part_LidarAO& scene);
int CropTownPoints();
// The town chain after the content generator's clouds: the crop, its quarter copied to
// "..//newresources//smalltown2.ascb", both bakes, and the quantized forms the scenes read,
// "..//newresources//2.ascbbcomp" (the whole town) and "..//newresources//smalltown2.ascbbcomp".
int PrepareTownClouds();
namespace oxu {
int RunPrepareTownClouds(Data_Interface& engine);
int RunBakeTownAO(Data_Interface& engine);
int RunCropTownPoints(Data_Interface& engine);
}  // namespace oxu
