// Part_ParticleShadowRainbow: a night crowd of people as compute-driven particles on a 2024 x 2024 grid
// (every particle drawn), a giant buffalo standing on the spot among them and later charging along z,
// a herd of five cheetahs galloping past between 6 s and 21.2 s, a glowing horizon band, a city and a
// moon on billboards that change sides at 14 s, a turning sky cube and red smog slices, through a
// scripted camera with eased blends, a bob that fades out and a small hand-held shake and roll from
// the recorded camera path. The clock runs 1.1 times real time and the scene finishes after 33.2 s
// of it.
//
// Loading: Init (render thread) allocates the particle source, starts one loader thread (CPU sampling
// only) and loads the camera path, meshes, programs and images meanwhile; PostInit joins the thread
// and uploads the source.
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. The loader thread touches only sources[0] and reads compute's grid size, set before it
// starts; everything else runs on the render thread.
#pragma once
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/HeadsetView.h"
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "engine/Part.h"
#include "math/TMat4.h"
#include "math/TVector.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "scenes/SceneFrame.h"

class Part_ParticleShadowRainbow : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGridSize = 2024;
  static constexpr double kEndTime = 33.2;
  static constexpr double kClockScale = 1.1;
  static constexpr int kBuffaloFrames = 29;
  static constexpr int kCheetahFrames = 160;
  static constexpr int kHerdSize = 5;
  static constexpr const char* kLogFile = "c://temp//3.fps";

  Part_ParticleShadowRainbow() = default;
  // Camera, reload key (Space: programs and compute storage rebuilt, clock 0), compute pass, eye pass,
  // post pass; nothing once finished.
  void Render(Data_Interface* engine) override;
  // Clock 1.1 times the engine's step; finished past 33.2 s; one frame-rate line per frame. Prints
  // "========= 1" as it starts, "========= 0" once the clock has moved and "========= 2" at its end.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override;

  void LoadShaders();
  // Prints "========= 3" before it draws.
  void RenderScene(Data_Interface* engine, bool lightPass);
  void UpdateParticles();
  // Thread body: samples sources[0] from the crowd mesh.
  static void LoaderThread();

  // The camera at scene time t with the engine's wheel value, shaken by `path` (no shake and no roll
  // on a path of fewer than two records). Pure.
  struct Camera {
    TVector eye, target, up;
    float fovDegrees;
  };
  static Camera CameraAt(float t, float wheel, const CameraPath& path);
  // The buffalo's animation group at t (28 down to 0, 38 a second), and whether it is drawn.
  static int BuffaloGroup(float t);
  static bool BuffaloVisible(float t) { return t < 20.5f; }
  // The buffalo's placement at t (before its scale and turn).
  static TVector BuffaloPosition(float t);
  // The cheetahs run while 6 < t < 21.2.
  static bool HerdVisible(float t) { return t > 6.0f && static_cast<double>(t) < 21.2; }
  // Animal j's animation group at t.
  static int HerdGroup(int j, float t);
  // The five animals' placements at t: each takes two draws of the scene's generator, three from 14 s
  // on, from the seed every frame starts with, so the herd is the same in every frame.
  static void HerdPlacements(float t, TMat4 (&out)[kHerdSize]);
  // The horizon band's brightness and colour at t.
  static float BandIntensity(float t);
  static TVector BandColour(float t);
  // The city and moon billboards' x: on the left before 14 s, on the right from then on.
  static float CityX(float t) { return t >= 14.0f ? 170.0f : -170.0f; }
  static float MoonX(float t) { return t >= 14.0f ? 165.0f : -165.0f; }
  // Smog slice i's x at t.
  static float SmogX(int i, float t);
  static constexpr int kSmogSlices = 40;
  // The crowd stands on a disc of this radius about the buffalo (the generated people.objb); the
  // headset's viewer stops this far outside it.
  static constexpr float kCrowdRadius = 11.5f;
  static constexpr float kCrowdClearance = 1.5f;
  // How far the headset placement may walk the viewer from a camera at `eye` looking at `target`
  // across the ground before it comes kCrowdClearance from the crowd's disc (pure).
  static float WalkToCrowd(const TVector& eye, const TVector& target);
  // The smog slices at t as the headset placement walks up to them (pure).
  static std::vector<oxu::Veil> SmogVeils(float t);
  // The sky cube's turn about x, in degrees.
  static float SkyDegrees(float t, float wheel);

  TShader materialProgram;  // built, never drawn with
  TShader buffaloProgram;
  TShader herdProgram;
  TShader smogProgram;
  TShader postProgram;
  TShader particlesProgram;
  TTexture stoneTexture;
  TTexture cityTexture;
  TTexture moonTexture;
  TShader skyProgram;
  TTexture skyTexture;
  CameraPath cameraPath;
  TextureObject sources[40];  // 0 the crowd
  TMesh buffaloMesh;
  TMesh cheetahMesh;
  FpsLogger sceneFpsLog;
  ParticleComputeShader compute;
  // Works out once per load what the moving program reads of the crowd's sources every frame.
  oxu::SurfacePass surfacePass;
  // Bound as the compute pass's "SplineTexture"; nothing creates it, so it stays 0 (no texture).
  uint32_t splineTexture = 0;
  Data_Interface* currentEngine = nullptr;

  static Part_ParticleShadowRainbow* rainbowScene;
  static std::thread rainbowLoader;
};
