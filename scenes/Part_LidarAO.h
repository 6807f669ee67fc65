// Part_LidarAO: the lidar ambient-occlusion scene, one of the production scenes. The whole town
// cloud, its points carrying their baked occlusion, seen through a close, slow scripted camera of
// the scene's own (a low spline flight, two sideways tracking shots, an orbit, a drift and an
// endless pull-back) with a hand-held shake from the recorded camera path. From 31 s a statue
// sampled into a particle cloud moves through the compute program (drawn from 32 s); red smog
// slices lie over the ground from 27 s to 51.5 s and a sky cube is added from 48 s. After the first
// post pass a quarter-size copy of the picture is read back every frame, the dense optical flow
// between consecutive copies is computed on the CPU and goes, as a texture, to a second post pass.
// The copy is read back bottom row first, so its rows, the flow's and the flow texture's run up the
// screen as the picture's own do: a flow's y points up the screen. On the headset each eye keeps
// its own copies, so each eye's flow runs from its own picture of the frame before. The scene's
// windows ("Display window", "Display window2", "fafa") go through the window layer and show the
// left eye's flow, its copies as read back (the bottom row at the window's top). The clock runs 1.2
// times faster than real time below 15 s and never ends the scene.
//
// Construction runs on the main thread and makes no GL call, reads no file and starts no thread;
// every operation runs on the render thread but the loader thread's CPU sampling. The camera script
// and the clock and flow rules are pure.
#pragma once
#include <cstdint>
#include <vector>
#include <opencv2/core.hpp>

#include "engine/HeadsetView.h"
#include "engine/Part.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "assets/CameraPath.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TPointCloud.h"
#include "assets/TextureObject.h"
#include "math/TVector.h"
#include "scenes/TAOBaker.h"

class Part_LidarAO : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  // The camera at scene time t: eye, target and up vector, before the shake.
  struct CameraPose {
    TVector eye;
    TVector target;
    TVector up;
  };
  static CameraPose CameraAt(float t, float wheel);
  // The shake's scale of the camera path's record: constant before 17 s, eased up around 37 s.
  static float ShakeScale(float t);
  // The clock step: 1.2 times the frame step while the clock is below 15 s.
  static float ClockStep(float time, float frameStep);
  // The compute pass runs below 0.6 s (so the particles start settled) and from 31 s on.
  static bool RunsParticles(float t);
  // The flow vector (fx, fy) as two bytes: 2 f + 128, clamped to 0..255.
  static void EncodeFlow(float fx, float fy, uint8_t out[3]);
  // Uploads an 8-bit, 3-channel image into `texture` (GL_RGB8, the image's size) whatever its row
  // length: rows of three-byte pixels are packed tight. Leaves the texture bound and the unpack
  // alignment at its default 4. Render thread.
  static void UploadFlowImage(uint32_t texture, const cv::Mat& image);

  static constexpr int kGridSize = 1000;

  Part_LidarAO() = default;
  // Compute pass, key echo, reload key, eye pass, then the two post passes with the optical flow of
  // the quarter-size picture between them.
  void Render(Data_Interface* engine) override;
  // Time step (1.2 times below 15 s), clock, the frame-rate log after the step; never finishes.
  void Update(Data_Interface* engine) override;
  void Hook2() override;
  void OnAction() override;
  void Hook4() override;
  // Camera path, sky texture, compute grid, particle source, loader thread, programs, town cloud.
  void Init() override;
  // Joins the loader thread and uploads the particle source.
  void PostInit() override;
  // Clears the console, builds the compute program and the seven programs.
  void LoadShaders();
  // Camera, town cloud, particles, smog, sky; lightPass is not read.
  void RenderScene(Data_Interface* engine, bool lightPass);
  // One compute pass, only when RunsParticles.
  void UpdateParticles();
  // The loader thread's body: samples the statue into the particle source on the CPU.
  static void LoaderThread();

  // The quarter-size picture read back each frame, 4 bytes a pixel; empty until the first Render.
  std::vector<uint8_t> readBack;
  TShader cloudProgram;
  TShader skyProgram;
  TShader treesProgram;
  TTexture skyTexture;
  uint32_t flowTexture = 0;
  TShader postProgram;
  TShader flowPostProgram;
  TShader smogProgram;
  TShader particleProgram;
  TAOBaker baker;
  cv::Mat flowImage;
  // The grey-frame pair of each eye (first index: the eye) and the count of each eye's flows, so that
  // each eye's flow runs from that eye's own picture of the frame before. The desktop has eye 0 only.
  cv::Mat greyFrames[2][2];
  cv::Mat flowField;
  int32_t flowFrameCounter[2] = {0, 0};
  int flowWidth = 0, flowHeight = 0;  // the quarter size the read-back and the flow were made for
  TextureObject particleSource;
  CameraPath cameraPath;
  TPointCloud townCloud;
  ParticleComputeShader compute;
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
