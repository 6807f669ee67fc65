// The night pier. Part_W47Pier: the wooden pier on the ground with a field of drifting points and a
// moon billboard, seen from a camera slowly orbiting the origin, through the light pass (the railing,
// group 2, casts nothing), the eye pass, a blur and the post pass. Part_W47 adds a rocking boat, a
// sea plane that mirrors pier, boat and moon (a reflection pass into the full-size target), a sky of
// faint stars, a camera on the pointer and wheel, a music timer that fades points, stars and moon in
// over its first second and stops (5001) or pauses (10000) the scene with the music, a play-area
// lift of the eye when the camera leaves the pier's rectangle, and a console print of the mean
// frame rate from 4 s of scene time on.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "math/TMat4.h"
#include "prototypes/BlurredScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_W47Pier : public BlurredScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kPoints = 400;

  TShader material;
  TShader points;     // the drifting points and the stars
  TTexture wood1;
  TTexture wood2;
  TTexture logo1;     // never loaded: binds no texture
  TTexture logo2;     // never loaded: binds no texture
  TShader post;
  TShader blur;
  TShader billboard;  // the moon
  TTexture moon;
  TMesh pier;
  float musicTimer = 1.0f;  // the pier scene never changes it: points and moon stay fully faded in

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  void Update(Data_Interface* engine) override;

  // The fade level of points, stars and moon: the music timer clamped to [0, 1].
  float Fade() const;
  // The desktop camera's orbit about the pier at scene time `t`: 3 out, 1 up, a tenth of a radian a
  // second.
  static TVector OrbitEye(float t);
  // Clears the bound target's colour to (0, 0, 0, 1) and its depth, and sets the lit scenes' state:
  // blending with source alpha on, line smoothing on, polygon smoothing off, both smoothing hints
  // GL_NICEST. The opening of every geometry pass of both scenes. Render thread only.
  void ClearTarget();

 protected:
  // Programs, moon texture, pier mesh and wood textures in their order; the boat's after the pier.
  void LoadCommon(TMesh* boatMesh);
  // The pier's six groups; group 2 (the railing) is skipped in the light pass.
  void DrawPier(bool skipRailing);
  // The drifting points (point program, additive, seed 422342) at the fade level; with stars the
  // sky's 200 stars continue the same random sequence.
  void DrawPoints(Data_Interface* engine, bool stars);
  // The moon billboard at height y (mirrored by "Local"), size r, grey level grey.
  void DrawMoon(Data_Interface* engine, float y, float r, float grey);
  // The tracked-device step: Aux[1] and the Space reload.
  void DeviceStep(Data_Interface* engine);
  void BlurAndPost();
};

class Part_W47 : public Part_W47Pier {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  TShader sea;
  TTexture boatTexture;
  TMesh boat;
  float lift = 0;        // play-area fade, 0 to 1
  // The eye offset before the boat: 2 m back, lifted by the play-area fade (Update writes it).
  TVector BoatOffset() const { return TVector(0, 1.8f * lift, -2.0f); }
  float fpsSum = 0;      // 1 / time step summed from 4 s of scene time on
  float fpsFrames = 0;   // the frames summed

  Part_W47() { musicTimer = 0; }

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void RenderSceneSea(Data_Interface* engine);
  void Render(Data_Interface* engine) override;
  void Update(Data_Interface* engine) override;

  void StartMusic();
  void StopMusic();
  void PauseMusic();

  // The boat's model matrix at scene time t, its hull at height b.
  static TMat4 BoatMatrix(float t, float b);
  // True when the camera at (x, z) stands outside the play area around the pier.
  static bool OutsidePlayArea(float x, float z);
};
