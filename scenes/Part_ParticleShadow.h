// Part_ParticleShadow: a walking figure rendered as a cloud of particles, its motion taken from a
// cycle of 56 mesh frames that the first compute program steps through at 28 frames a second while
// the second one casts it at 29 as a shadow of dark particles on the island's ground, where the figure
// walks; a statue shown as a mesh and, after 15 s, as a third particle cloud; an island, a row of grey
// points and a sky in the post pass.
// Its clock starts at -4.5 s and the scene finishes after 27 s.
//
// Loading happens in Init (render thread), joins included: the statue's source is sampled on one
// loader thread while the walker frames are sampled four at a time on four more; each batch of four
// is uploaded (and its CPU arrays freed) as soon as it is joined, so at most five sources are held on
// the CPU at once. PostInit has nothing left to do.
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. The loader threads touch only their own TextureObject; everything else runs on the render
// thread.
#pragma once
#include <string>

#include "engine/HeadsetView.h"
#include "assets/FpsLogger.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "engine/Part.h"
#include "math/TVector.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_ParticleShadow : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGridSize = 1000;
  static constexpr int kWalkerFrames = 56;
  static constexpr int kBatch = 4;
  static constexpr float kStartTime = -4.5f;
  static constexpr float kEndTime = 27.0f;
  static constexpr const char* kLogFile = "c://temp//2.fps";

  Part_ParticleShadow() = default;
  void Render(Data_Interface* engine) override;
  // Frame-rate line, then the clock; finished past 27 s.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override {}

  void LoadShaders();
  void RenderScene(Data_Interface* engine, bool lightPass);
  void UpdateParticles();
  // The post pass over the resolved eye target into the eye's post target.
  void DrawPostPass(Data_Interface* engine);
  // Thread body: the statue's particle source.
  static void LoaderThread();
  // Thread body: one walker frame (the index is not used).
  static void LoadTextureObjectJob(TextureObject* source, int index, std::string path, int width, int height,
                                   int multA, int multB, TVector v, TVector boxMin, TVector boxMax);
  // The same with the sparse density; nothing calls it.
  static void LoadTextureObjectJobSparse(TextureObject* source, int index, std::string path, int width, int height,
                                         int multA, int multB, TVector v, TVector boxMin, TVector boxMax);

  // Pure rules of the scene clock t.
  static int WalkerFrameOfFirstPass(float t);   // (int)(28 t + 2524) mod 56
  static int WalkerFrameOfSecondPass(float t);  // (int)((29 t + 41) + 2515) mod 56
  static std::string WalkerPath(int number);    // "c://walkers2//mesh.%04d.objb"
  struct Camera {
    TVector eye, target;
  };
  static Camera CameraAt(float t);

  TShader MaterialShader;
  TShader PostShader;
  TShader ParticleShader;
  TShader SpareShader;      // part of the scene's layout; never loaded
  TTexture WoodTexture;     // the compute sampler "StoneTexture2"
  TTexture SpareTexture;    // part of the scene's layout; never loaded
  TextureObject Walkers[kWalkerFrames];
  TextureObject StatueSource;
  TTexture SkyTexture;      // the post sampler "Sky"
  TMesh StatueMesh;
  TMesh IslandMesh;
  ParticleComputeShader Compute1;  // the walker
  ParticleComputeShader Compute2;  // its shadow
  ParticleComputeShader Compute3;  // the statue, from 15 s
  FpsLogger frameLog;

  static Part_ParticleShadow* loadingScene;
};
