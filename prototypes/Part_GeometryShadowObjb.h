// Two lit ".objb" models with a shadow map from a circling light, each under its own orbiting camera.
//
// Part_GeometryShadowObjb: the statue "c://temp//agalma3.objb" with a reflection texture, the light
// circling 2.5 out and 4 up at 0.2 radian per second; the camera follows only the pointer and the wheel;
// screen-space ambient occlusion afterwards. It also holds a stroke-sprite pass and a screen-space pass
// that its frame does not run. Space rebuilds its programs, clears the console and restarts its clock.
//
// Part_GeometryShadowObjbRupture: the strata "c://temp//strat2.objb" under a camera turning 0.1 radian
// per second, the light's distance following the wheel; after the eye pass a line pass into the
// full-size target, its blur into the quarter-size target and a post pass combining the two. Space
// rebuilds its four programs and keeps the clock.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/PointBuffer.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_GeometryShadowObjb : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kStrokePoints = 90000;

  TShader material;
  TShader stroke;       // used by DrawStrokes; nothing loads it
  TShader screenSpace;  // used by PostProcess
  TTexture texture;     // "..//resources//maxresdefault.jpg": loaded, used by no pass
  TTexture strokeTexture;
  TTexture reflection;
  TShader post;
  TMesh statue;
  PointBuffer strokePoints;
  float viewProjection[16] = {};  // the engine's view-projection after this frame's camera step

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  void DrawStrokes();
  void PostProcess();

  // The camera's eye for the pointer (x, y) and the wheel w; it looks at (0, 0.1, 0).
  static TVector CameraEye(float mouseX, float mouseY, float wheel);
  // The light circling the statue.
  static LightCircle Light();
};

// The stroke sprites of the statue scenes (blending with source alpha, switched off afterwards):
// "ttime", "MVP" := viewProjection, eye target 0's colour textures and depth as "Texture1" to
// "Texture3" and "TextureDepth" on units 0 to 3, "Stroke" on unit 4, every point of points. A stroke
// program that was never loaded draws nothing and changes no state.
void DrawStrokeSprites(TShader& stroke, float time, const float* viewProjection, VREngine2* renderer,
                       const TTexture& strokeTexture, PointBuffer& points);

// The screen-space pass's common set-up (blending off): binds the program, "time", "resolution" :=
// (engine width, height, 0), "mouse" := (engine pointer x, y, 0), eye target 0's colour texture 0 as
// "Texture1" on unit 0, "MVP" := viewProjection.
void BindScreenSpaceProgram(TShader& screenSpace, float time, const Data_Interface& engine, VREngine2* renderer,
                            const float* viewProjection);

class Part_GeometryShadowObjbRupture : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  TShader material;
  TTexture texture;  // "..//resources//maxresdefault.jpg": loaded, used by no pass
  TShader post;
  TShader lines;
  TShader blur;
  TMesh strata;

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  void LinesPass();
  void BlurPass();

  // The camera's eye at scene time t for the pointer's x and the wheel w; it looks at the origin.
  static TVector CameraEye(float t, float mouseX, float wheel);
  // The light at wheel w: its distance scales with w. A wheel of 0 would put the light's eye on its
  // target (no direction, no shadow), so it is taken as 1, the distance the scene starts from.
  static LightCircle Light(float wheel);
};
