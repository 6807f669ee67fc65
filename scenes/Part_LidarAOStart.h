// Part_LidarAOStart: the lidar start scene, one of the production scenes. A camera of its own (not
// the engine's) flies through the quarter of the town cloud, whose points carry their baked
// occlusion, at a thousandth of the cloud's scale, with a hand-held shake from the recorded camera
// path that the post pass also receives ("RePosX", "RePosY"). No particles, no compute pass, no
// loader thread. The clock runs at real speed from 0 and the scene finishes past 33.6 s.
//
// Construction runs on the main thread and makes no GL call, reads no file and starts no thread;
// every operation runs on the render thread. The camera script and the shader clock are pure.
#pragma once
#include <cstdint>

#include "engine/HeadsetView.h"
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "assets/TPointCloud.h"
#include "engine/Part.h"
#include "math/TVector.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "scenes/TAOBaker.h"

class Part_LidarAOStart : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  // The camera at scene time t, before the 0.001 scaling: eye and aim point.
  struct CameraPose {
    TVector eye;
    TVector aim;
  };
  static CameraPose CameraAt(float t);
  // The clock the point program sees: t minus the mouse wheel from 8 s to 13 s, minus 5 from 13 s,
  // minus 4 more past 24 s.
  static float ShaderTime(float t, float wheel);
  // The shake's scale of the camera path's record: small before 13 s, eight times more after.
  static double ShakeScale(float t);

  static constexpr double kEndTime = 33.6;
  static constexpr float kSceneScale = 0.001f;

  Part_LidarAOStart() = default;
  // Key echo, reload key (Space), eye pass, post pass.
  void Render(Data_Interface* engine) override;
  // Clock at real speed, end past 33.6 s, the frame-rate log after the step.
  void Update(Data_Interface* engine) override;
  void Hook2() override;
  void OnAction() override;
  void Hook4() override;
  // Camera path, sky texture, programs, the quantized town quarter.
  void Init() override;
  void PostInit() override;
  // Clears the console and builds the six programs.
  void LoadShaders();
  // The camera, its shake and the cloud; lightPass is not read.
  void RenderScene(Data_Interface* engine, bool lightPass);

  TShader materialProgram;
  TShader skyProgram;
  TShader treesProgram;
  TShader postProgram;
  TShader smogProgram;
  FpsLogger frameLog;
  TShader particleProgram;
  TAOBaker baker;
  TPointCloud townCloud;
  CameraPath cameraPath;
  TTexture skyTexture;
};

// The offline tool this scene's source carries; OXU_TOOL runs it on the render thread. It bakes
// "..//newresources//smalltown2.ascb" into "..//newresources//smalltown2.ascbb" (2000 x 2000, 520
// passes, the upper views always jittered) and returns the exit code: 0, or 1 after one line naming
// the file.
int BakeTown2AO(Part_LidarAOStart& scene);
namespace oxu {
int RunBakeTown2AO(Data_Interface& engine);
}  // namespace oxu
