// A statue ("c://temp//agalma2.objb", drawn at a thousandth of its file's units and lowered by one
// of them) lit by a light circling high above it, with a shadow map and mirrored surroundings, drawn
// sub-mesh by sub-mesh with each sub-mesh's index as its "Material". The camera circles at 3 units
// (times 1 + a tenth of the wheel) as the pointer's x turns it and rises with the pointer's y. After
// the ambient-occlusion post pass a second full-screen pass, the screen-space effect, draws into the
// same picture: it is given the camera's eye and target points, the render size, the pointer, the
// view-projection and a sample picture ("c://temp//sample1.jpg"). Space rebuilds only the
// screen-space program and restarts the clock; the menu button rebuilds the material program from
// "../shaders/" itself. It also holds a stroke-sprite pass that its frame does not run.
#pragma once
#include "engine/HeadsetView.h"
#include "engine/VREngine2Records.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/PointBuffer.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_ScreenSpaceEffect : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kStrokePoints = 90000;

  TShader material;
  TShader stroke;       // used by DrawStrokes; nothing loads it
  TShader screenSpace;  // "../shaders/geometryshadowobjb/" f_ScreenSpaceEffect
  TTexture texture;     // "..//resources//maxresdefault.jpg": loaded, used by no pass
  TTexture strokeTexture;
  TTexture reflection;
  TTexture sample;      // "c://temp//sample1.jpg", the screen-space program's "Sample"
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

  struct Camera {
    TVector eye;
    TVector target;
  };
  // The camera for the pointer copies (x, y) and the wheel w: eye (1 + 0.1 w) (3 sin x, 0.5, 3 cos x)
  // + (0, y, 0), looking at (0, y, 0). The factor 1 + 0.1 w is kept at least kLeastCircle from 0, so
  // the eye never sits on its target.
  static constexpr double kLeastCircle = 0.01;
  static Camera CameraFor(float mouseX, float mouseY, float wheel);
  // The points the screen-space pass sees from ("PosV") and looks at ("DirV"). On the desktop they
  // are the camera step's, which it leaves in the renderer's head record. On the headset that record
  // holds the head in the tracking space while the eye sees the scene through the scene's placement:
  // the pass is given the eye's own point in the scene (from the inverse of the engine's View) and
  // the desktop camera's target, so its pool, rings and sun stand where the picture below them does.
  // CPU only.
  static Camera ScreenSpaceViewPoints(const Data_Interface& engine, const DeviceRecord& head);
  // The light circling the statue: 1.5 out, 9.5 up, 0.2 radian per second, up (1, 0, 0).
  static LightCircle Light();
  // The statue's model matrix: a thousandth of the file's units, then lowered by one file unit.
  static TMat4 Model();
};
