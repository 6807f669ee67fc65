// A sea plane and a statue above it under a sky picture. The camera follows the mouse copies on the
// plane y = 0, scaled by the wheel, and looks at (0, 1, 0); the eye picture is blurred into the
// quarter-size target and the post pass adds that blur. There is no light pass: the shadow sampler
// reads whatever the large target last held. Space clears the console and rebuilds the programs.
// Like the statue scenes it grew from, it carries a stroke-sprite pass and a screen-space pass that its
// frame does not run; its stroke program is never loaded and its stroke points never created, so the
// stroke pass draws nothing.
#pragma once
#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "prototypes/BlurredScene.h"
#include "render/PointBuffer.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_Sea : public BlurredScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  TShader seaMaterial;     // the sea plane's material
  TShader statueMaterial;  // the statue's material
  TShader stroke;          // used by DrawStrokes; nothing loads it
  TShader screenSpace;     // loaded by LoadShaders, used by PostProcess
  TTexture texture;        // "..//resources//maxresdefault.jpg": loaded, used by no pass
  TTexture sky;            // "..//textures//sky2.jpg"
  TTexture strokeTexture;  // "..//textures//stroke.jpg", the stroke pass's "Stroke"
  TTexture reflection;     // "..//textures//reflection2.jpg"
  TShader post;
  TShader blur;
  TMesh seaPlane;  // "c://temp//seaplane.objb"
  TMesh statue;    // "c://temp//agalma2.objb"
  PointBuffer strokePoints;       // never created: no points
  float viewProjection[16] = {};  // the engine's view-projection after this frame's camera step

  struct Camera {
    TVector eye;
    TVector up;
  };
  // Eye (1 + wheel) (mouseYCopy, 0, mouseXCopy) looking at (0, 1, 0) with up (0, 1, 0). Where the eye
  // has no offset on the plane it looks straight along that up vector, so up turns to (0, 0, 1) there.
  static Camera CameraFor(float mouseXCopy, float mouseYCopy, float wheel);

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  // Clear (1, 1, 0, 1), then the blur program over eye target 0's resolved colour 0 ("Texture1" on
  // unit 6) for either eye: on the headset the right eye's glow, too, comes from the left eye's
  // picture.
  void BlurPass();
  // The stroke sprites over eye target 0 (called by nothing): the stroke program, texture and points.
  void DrawStrokes();
  // The screen-space program over eye target 0's picture into the bound target (called by nothing).
  void PostProcess();

  // The light circling the sea: 2.5 out, 4 up, 0.2 radian per second, up (0, 1, 0).
  static LightCircle Light();
};
