// Part_ParticleShadowBoat: a night at sea on a 2048 x 2048 particle grid. A wooden boat rides the
// swell over a sunken car; at 35 s the boat breaks up and its particles gather into a group of great
// heads, and a pair of eyes opens in the dark beyond them. Around it: a glowing ring on the horizon
// under a field of stars, the moon, a sky cube, a far island with its reflection, two rows of black
// statues walking past between 34 s and 43 s and red smog slices in four time windows, through a
// scripted camera of eased blends and field-of-view changes with a small hand-held shake. The clock
// starts at -2 s, runs 1.1 times real time and the scene finishes past 71.1 s.
//
// Loading: Init (render thread) allocates the four particle sources, starts one loader thread per
// source (CPU sampling only) and loads the meshes, programs and images meanwhile; PostInit joins the
// four threads and uploads the sources.
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. Loader job j touches only its own source (sources[0], [1], [2] or eyes) and reads the
// compute grid size, set before it starts; everything else runs on the render thread.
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

class Part_ParticleShadowBoat : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGridSize = 2048;
  static constexpr int kEyesGrid = 512;
  static constexpr float kStartTime = -2.0f;
  static constexpr double kEndTime = 71.1;
  static constexpr float kClockScale = 1.1f;
  // From this clock on the compute pass follows the heads and the eyes in place of the boat.
  static constexpr float kHeadsTime = 35.0f;
  // Where the compute program stands the eyes (its kEyesAt), and the clock from which the camera
  // looks past its target at them.
  static TVector EyesPlace() { return TVector(0.0f, 1.3f, -10.0f); }
  static constexpr float kEyesShotTime = 43.0f;
  static constexpr int kStarCount = 900;
  static constexpr int kStatuePairs = 7;
  static constexpr uint32_t kStatueSeed = 424;
  static constexpr uint32_t kLoaderSeed = 42342;
  static constexpr const char* kLogFile = "c://temp//2.fps";

  Part_ParticleShadowBoat() = default;
  // Camera, reload key (Space: programs and compute storage rebuilt, clock back to -2 s), compute
  // pass, eye pass, post pass; nothing once finished.
  void Render(Data_Interface* engine) override;
  // Clock 1.1 times the engine's step; finished past 71.1 s; one frame-rate line per frame with the
  // unscaled step.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override;

  // Builds the compute program (new storage at the grid size, the earlier storage released) and the
  // six drawing programs.
  void LoadShaders();
  // Particles, ring, stars, moon, sky cube, island, statues and smog into the bound target.
  void RenderScene(Data_Interface* engine, bool lightPass);
  // The compute pass of the frame.
  void UpdateParticles();
  // Thread body: job 0 samples the boat scene into sources[0], 1 the car into sources[1], 2 the heads
  // into sources[2], 3 the eyes into `eyes`; other jobs do nothing.
  static void LoaderThread(int job);

  // The camera at scene time t with the engine's second cursor copy (mx, my), shaken and rolled by
  // `path` (neither on a path of fewer than two records). Pure.
  struct Camera {
    TVector eye, target, up;
    float fovDegrees;
  };
  static Camera CameraAt(float t, float mx, float my, const CameraPath& path);
  // The shake's strength at t.
  static float ShakeStrength(float t);
  // Whether the compute pass follows the heads and eyes (true) or the boat (false) at t.
  static bool HeadsBound(float t) { return t >= kHeadsTime; }
  // The ring backdrop's brightness and colour at t.
  static float RingBrightness(float t);
  static TVector RingColour(float t);
  // The stars' fade-in at t.
  static float StarFade(float t);
  // The moon's side (x) and brightness at t.
  static float MoonX(float t) { return t > 30.0f ? 165.0f : -165.0f; }
  static float MoonBrightness(float t);
  // The sky cube's turn about y, in degrees.
  static float SkyDegrees(float t) { return t >= 44.5f ? 104.0f : 12.0f; }
  // The statues walk while 34 <= t < 43.
  static bool StatuesShown(float t) { return t >= 34.0f && t < 43.0f; }
  // Statue pair i's position along its walk (0..1), its z and its size factor at t.
  static float StatueWalk(int i, float t);
  static float StatueDepth(int i, float t) { return 440.0f * StatueWalk(i, t) - 220.0f; }
  static float StatueGrowth(int i, float t);

  // The smog slices of a frame: which window draws them and where each one lies.
  enum class SmogKind { None, AcrossX, AcrossY, AcrossXLate, AcrossZ };
  struct SmogWindow {
    SmogKind kind = SmogKind::None;
    int count = 0;
  };
  // The windows active at t, in drawing order (the third and fourth may overlap the second and first).
  static std::vector<SmogWindow> SmogWindows(float t);
  // Slice k's coordinate in that window at t: x for the across-x windows, y, or z.
  static float SmogCoordinate(SmogKind kind, int k, float t);
  // The smog slices at t as the headset placement walks up to them (pure).
  static std::vector<oxu::Veil> SmogVeils(float t);

  // One star: its position and grey level (before the fade).
  struct Star {
    TVector position;
    float grey;
  };
  // The star field, drawn from its own generator seeded with the statues' seed, the same in every frame
  // and every run.
  static const std::vector<Star>& StarField();

  TShader materialProgram;  // island
  TShader texturedProgram;  // sky cube
  TShader postProgram;
  TShader blackProgram;     // statues
  TShader smogProgram;
  TTexture skyTexture;
  TShader particlesProgram;
  TTexture marbleTexture;   // compute "StoneTexture2"
  TTexture moonTexture;
  TTexture woodTexture;     // compute "WoodTexture2"
  TTexture boatTexture;     // compute "BoatTexture2"
  FpsLogger sceneFpsLog;
  // Passed as "MVP2" to the particle program: the engine's camera of the frame.
  float secondCamera[16] = {};
  TextureObject sources[40];  // 0 the boat scene, 1 the car, 2 the heads; the rest stay empty
  TextureObject eyes;
  TMesh statueMesh;
  TMesh islandMesh;
  ParticleComputeShader compute;
  CameraPath cameraPath;
  Data_Interface* currentEngine = nullptr;

  static Part_ParticleShadowBoat* boatScene;
  static std::thread boatLoaders[4];
};
