// Part_DEMOLidarTree: the lidar-tree scene, one of the production scenes. A 106-second sequence on
// its own clock, from -10 s to 96 s, of points and meshes and no particle compute pass: the camera
// descends over the far town cloud onto a simulated lidar scan of a site (made once in Init by
// TPointSampler), two walkers pass as black figures, two orbits circle the scan, a sky cube and a
// textured frame quad stand behind; at 43.6 s the picture is wiped to dark grey, the near town grows
// in, away and in again, statues, two birds and the flat logo plane pass, and at 96 s the scene is
// finished. One screen-space post pass finishes each frame.
//
// The camera is the scene's own: Render never calls the engine's camera set-up. Its matrices are
// built on the texture matrix of unit 0 and handed to the programs untransposed. On the headset
// every program takes the eye's matrices (the engine's MVP) in their place, so that the scan, the
// walkers, the towns, the statues, the birds and the sky cube stand in one world before the viewer.
//
// Construction runs on the main thread and makes no GL call, reads no file and starts no thread;
// every operation runs on the render thread (Init too: the 56 walker reads and the scan). The camera
// script, the depth offset, the town's share and the walker frame rule are pure.
#pragma once
#include <cstdint>

#include "engine/HeadsetView.h"
#include "assets/FpsLogger.h"
#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "engine/Part.h"
#include "math/TVector.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "scenes/TPointSampler.h"

class Part_DEMOLidarTree : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  // The camera at scene time t: eye and target, and whether the shot holds the depth offset at 10
  // (the two orbits).
  struct CameraPose {
    TVector eye;
    TVector target;
    bool holdsDepth = false;
  };
  static CameraPose CameraAt(float t);
  // The depth offset z that carries the scan, the walkers and the statues past the camera:
  // 76.5 - 3.2 u, u the clock with 9 s taken out past 18 s and 6 more past 24 s (10 in the orbits).
  static double DepthOffset(float t);
  // The share of the near town drawn at t: grows in over half a second from 54 s, away between 59 s
  // and 60 s, in again between 64.5 s and 65.5 s; 0 before 54 s.
  static float TownShare(float t);
  // The walker frame of the clock t for a phase offset: (int)(47 t + offset) modulo 56, never negative.
  static int WalkerFrame(float t, float offset);
  // The wide projector that lights the scan points inside its cone: scale 0.5, a 165-degree
  // perspective from a near plane a little in front of the eye, and the camera's look-at (with `vrMvp`
  // set, the look-at read from that matrix's elements). Built on the texture matrix of unit 0, which
  // it leaves at the identity with matrix mode GL_MODELVIEW. Render thread.
  static void ProjectorMatrix(const CameraPose& pose, const float* vrMvp, float out[16]);

  static constexpr float kStartTime = -10.0f;
  static constexpr double kEndTime = 96.0;
  static constexpr int kWalkerFrames = 56;
  static constexpr int kScanSize = 1000;
  // The far plane of the scene's camera, metres; the headset sees as far.
  static constexpr double kCameraFar = 1000.0;

  Part_DEMOLidarTree() = default;
  // Eye pass, reload key (Space, after the eye pass), post pass; nothing once finished.
  void Render(Data_Interface* engine) override;
  // Clock, end past 96 s, the frame-rate log after the step.
  void Update(Data_Interface* engine) override;
  void Hook2() override;
  void OnAction() override;
  void Hook4() override;
  // Programs, the town cloud, images, meshes, the 56 walker frames and the lidar scan.
  void Init() override;
  void PostInit() override;
  // Builds the six programs a reload rebuilds and sets the clock to -10.
  void LoadShaders();
  // The whole time-phased draw; lightPass is not read.
  void RenderScene(Data_Interface* engine, bool lightPass);
  // A blur of the renderer's eye-0 colour over the bound target; nothing in the scene calls it.
  void BlurPass();
  // Scans the walk cycle from a fixed view into 30 point sets, frame (40 d / 30) into set d, with the
  // loaded sampler; nothing in the scene calls it. Render thread, after Init.
  void ScanWalkers();

  TShader figureProgram;
  TShader cityProgram;
  TShader farCityProgram;
  TShader statueProgram;
  TShader birdProgram;
  TShader frameProgram;
  TShader postProgram;
  TShader blurProgram;
  TShader scanProgram;
  TShader occlusionProgram;  // built with the others; no step draws with it
  TMesh statueMesh;
  // Entries 0 to 55: the walk cycle; entry 56: the bird.
  TMesh walkerFrames[kWalkerFrames + 1];
  TMesh logoPlane;
  TPointSampler sampler;
  TMesh scannedMesh;
  FpsLogger frameLog;
  TShader skyProgram;
  TTexture frameTexture;
  TPointCloud townCloud;
  TTexture skyTexture;
};
