// A wooden pier on the ground grid with one hundred small pulsing cubes scattered in a box around the
// origin, a field of 4,000 additive drifting points whose brightness follows the fade level, and a
// moon-textured square, seen from a camera orbiting the origin. Each eye goes through five passes:
// an empty full-size target (the reflection texture), the light pass (the shadow map; the railing,
// group 2 of the pier, the ground grid and the moon square cast nothing), the eye pass, a blur into
// the quarter-size target and the post pass that adds the blur as a glow. Face culling, turned on for the pier, stays on for the
// cubes, the points, the ground grid and the moon square, which is seen from its front only (from +z).
// The square sets no colour of its own: the moon shows in the colour the ground grid leaves current,
// the blue of its last line.
// On the desktop Space is left alone.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "math/TMat4.h"
#include "prototypes/BlurredScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_Boxes : public BlurredScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kCubes = 100;
  static constexpr int kPoints = 4000;

  TShader material;
  TTexture wood1;
  TTexture wood2;
  TTexture logo1;  // never loaded: binds no texture
  TTexture logo2;  // never loaded: binds no texture
  TShader post;
  TShader blur;
  TTexture moon;
  TMesh pier;
  TMesh cube;

  Part_Boxes() { fade = 0.6f; }

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  void Update(Data_Interface* engine) override;

  struct Cube {
    TMat4 local;
    float glow;  // "Fc": sin(phase pi) x 5 clamped to [0, 1]
  };
  // The next cube from eight RandomUnit values of the calling thread at scene time t.
  static Cube NextCube(float t);
  // The brightness of a point of the field at p for the fade level: zero from 33.3 units out, at
  // most 0.2.
  static float PointBrightness(const TVector& p, float fade);
  // The camera's orbit angle and eye.
  static TVector CameraEye(float time, float mouseXCopy);
};

// The opening state of the boxes scene's geometry pass: clears colour to (0, 0, 0, 1) and depth,
// blending with source alpha on, line smoothing on, polygon smoothing off. Render thread only.
void ClearBoxesTarget();
