// A grid of 1000 x 1000 compute particles seeded from the surface of "c://temp//Flying1.objb", moved
// through the curl and Voronoi fields and drawn as points, seen from a camera on the x axis whose
// distance follows the mouse wheel. The particles keep their state in the compute object's buffers
// from pass to pass; the compute pass gets the pointer's height copy as "PosY", the post pass its live
// value. A statue source, a statue mesh and two more compute programs are prepared and never used by
// the frame. Space rebuilds the compute programs (their storage released first, so the particles start
// again on the figure) and the point, post and material programs, and puts the clock back to 0.
// Everything runs on the render thread.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_ParticleShadowHug : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGridSize = 1000;

  TShader material;   // built, never drawn with
  TShader post;
  TShader particles;
  TTexture wood;      // the compute sampler "StoneTexture2"
  TextureObject flyingSource;
  TextureObject statueSource;  // never read
  TMesh statueMesh;            // never drawn
  ParticleComputeShader compute;
  ParticleComputeShader secondCompute;  // never dispatched
  ParticleComputeShader thirdCompute;   // never dispatched

  void Init() override;
  void LoadShaders() override;
  void UpdateParticles();
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;

  // Work groups along each side of the grid for the compute pass's 16 x 16 groups.
  static int GroupsAlong(int cells) { return cells / 16; }
  // The clock the left mouse button scrubs to: ten times the mouse x copy, never below 0.
  static float ScrubbedTime(float mouseX);
};
