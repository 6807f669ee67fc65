// Part_ParticleShadowForest: two trees of particles that grow, lean and droop as the clock runs, a
// standing figure of particles, a herd of eight buffalo walking past, a bright disc low in the sky,
// two standing figure meshes from 23 s and twenty red smog slices, against a light grey background,
// through a slowly moving camera with a small hand-held shake. Its clock runs at 0.75 between 15 s
// and 21 s; the scene finishes past 29.85 s.
//
// Loading: Init (render thread) grows both trees once, uploads them, starts a loader thread for the
// figure's particle source (CPU sampling only), loads meshes, programs and textures meanwhile, then
// joins the loader and uploads the source.
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. The first RenderScene starts one growing thread per tree; they read the clock through
// `workers.clock` (stored by Update) and publish whole passes that RenderScene uploads; they stop by
// themselves once the clock reaches 23 s and are stopped and joined when the scene goes, before its
// trees. Everything else runs on the render thread.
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
#include "scenes/TTree.h"

class Part_ParticleShadowForest : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kTreeGrid = 1224;
  static constexpr int kFigureGrid = 800;
  static constexpr float kEndTime = 29.85f;
  static constexpr int kHerdSize = 8;
  static constexpr int kWalkFrames = 29;
  static constexpr const char* kLogFile = "c://temp//3.fps";

  Part_ParticleShadowForest() = default;
  ~Part_ParticleShadowForest() override;
  // Camera, reload key (Space: programs rebuilt, clock 0), compute passes, eye pass, post pass;
  // nothing once finished.
  void Render(Data_Interface* engine) override;
  // Clock at 0.75 of the step from 15 s to 21 s; finished past 29.85 s; one frame-rate line a frame.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override {}

  void LoadShaders();
  // Starts the tree workers on the first call, uploads both trees, draws the scene.
  void RenderScene(Data_Interface* engine, bool lightPass);
  void UpdateParticles();
  // Thread body: samples the figure source from the standing figure.
  static void LoaderThread();

  struct Camera {
    TVector eye, target;
  };
  // The camera before the shake at scene time t (pure).
  static Camera CameraAt(float t);
  // The factor Update applies to the time step at scene time t: 0.75 from 15 s up to 21 s (pure).
  static float ClockScale(float t);
  // The shake's strength at scene time t (pure).
  static float ShakeStrength(float t);
  // The herd's depth offset at scene time t (pure).
  static float HerdDepth(float t);
  // The walk-cycle group an animal with phase L shows (pure).
  static int HerdGroup(float phase);
  // The red smog: kSmogSlices squares 16 m across facing +z, slice i at this depth (pure).
  static constexpr int kSmogSlices = 20;
  static float SmogSliceDepth(int i) { return (4.0f * static_cast<float>(i) / 20.0f - 2.5f) + 7.0f; }
  // The smog slices as the headset placement walks up to them (pure).
  static std::vector<oxu::Veil> SmogVeils();

  TShader materialProgram;
  TShader smogProgram;
  TShader herdProgram;
  TShader postProgram;
  TShader particlesProgram;
  TTexture marbleTexture;
  TTree trees[2];
  // Declared after the trees so the workers are stopped and joined before the trees go.
  TreeWorkers workers;
  TextureObject figureSource;
  TMesh figureMesh;
  ParticleComputeShader treeCompute;
  ParticleComputeShader figureCompute;
  TMesh herdMesh;
  CameraPath cameraPath;
  FpsLogger sceneFpsLog;
  Data_Interface* currentEngine = nullptr;

  static Part_ParticleShadowForest* forestScene;
  static std::thread forestLoader;
};
