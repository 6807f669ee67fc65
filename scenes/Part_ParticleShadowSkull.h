// Part_ParticleShadowSkull: two clouds of particles sampled from the front halves of two statues (a
// cut statue and a cupid's head), moved every frame by two compute programs through the shared curl
// and Voronoi fields, seen by a camera that circles slowly about the vertical axis while it sinks and
// narrows its field of view, through a stack of additive smog slices and inside a sky cube. Its clock
// runs 10 % fast and the scene finishes after 17.2 s of it.
//
// Loading: Init (render thread) allocates both particle sources, starts one loader thread per source
// (CPU sampling only) and builds the programs and textures meanwhile; PostInit joins both threads and
// uploads the sources.
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. The loader threads touch only sets[0] and sets[1] and read compute1's grid size, set before
// they start; everything else runs on the render thread.
#pragma once
#include <thread>
#include <vector>

#include "engine/HeadsetView.h"
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "engine/Part.h"
#include "math/TVector.h"
#include "render/TShader.h"
#include "render/TTexture.h"
#include "scenes/SceneFrame.h"

class Part_ParticleShadowSkull : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGridSize = 1224;
  static constexpr float kEndTime = 17.2f;
  static constexpr float kClockScale = 1.1f;
  static constexpr const char* kLogFile = "c://temp//3.fps";

  Part_ParticleShadowSkull() = default;
  // Camera, reload key (Space: programs and compute storage rebuilt, clock 0), compute passes, eye
  // pass, post pass; nothing once finished.
  void Render(Data_Interface* engine) override;
  // Clock 1.1 times the engine's step; finished past 17.2 s; one frame-rate line per frame.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override;

  // Builds the two compute programs (new storage at the grid size, the earlier storage released) and
  // the five point, smog, sky, post and material programs.
  void LoadShaders();
  // Particles, smog slices and the sky into the bound target.
  void RenderScene(Data_Interface* engine, bool lightPass);
  // The two compute passes of the frame.
  void UpdateParticles();
  // Thread body: job 0 samples sets[0] from the cut statue, job 1 sets[1] from the head; other jobs
  // do nothing.
  static void LoaderThread(int job);

  // The camera at scene time t (pure).
  struct Camera {
    TVector eye, target, up;
    float fovDegrees;
  };
  static Camera CameraAt(float t);
  // The smog slice i's depth for a wheel value (pure).
  static float SmogSliceDepth(int i, float wheel);
  // The smog slices (the wheel at rest) as the headset placement walks up to them (pure).
  static std::vector<oxu::Veil> SmogVeils();

  TShader materialProgram;  // built, never drawn with
  TShader smogProgram;
  TShader spareProgram;     // part of the scene's layout; never loaded
  TTexture spareTexture;    // part of the scene's layout; never loaded
  TShader postProgram;
  TShader particlesProgram;
  TShader skyProgram;
  TTexture marbleTexture;   // sampled by the compute programs
  TTexture skyTexture;
  TextureObject sets[40];   // 0 the cut statue, 1 the head
  TextureObject spareSource;
  CameraPath cameraPath;    // loaded; the camera does not use it
  TMesh spareMesh;
  ParticleComputeShader compute1;
  ParticleComputeShader compute2;
  // Works out once per load what the moving programs read of the statue's and the head's sources
  // every frame: one program run over both grids.
  oxu::SurfacePass surfacePass;
  FpsLogger sceneFpsLog;
  Data_Interface* currentEngine = nullptr;

  static Part_ParticleShadowSkull* skullScene;
  static std::thread skullLoaderA;
  static std::thread skullLoaderB;
};
