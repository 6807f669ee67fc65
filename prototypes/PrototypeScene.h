// The shape every prototype scene shares: the common per-frame step, the empty hooks, the debug
// values, the material rebuild while the controller's menu button is held, the light pass into the
// large target, the reload key, the post pass and the lit-material set-up of the shadowed meshes.
//
// A scene derives from PrototypeScene, keeps its programs, textures and meshes as members and calls
// these pieces from its Render and RenderScene in the fixed order of the frame:
//   camera (own) -> finished? -> DebugValues -> ReloadMaterialOnMenu -> LightPass -> ReloadKey ->
//   eye pass (own) -> PostPass.
// Everything runs on the render thread.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/Part.h"
#include "math/TMat4.h"
#include "math/TVector.h"

class TMesh;
class TShader;

// What the pedestal steps leave: the model matrix of the scaled pedestal base and the light matrix.
struct PedestalFrame {
  TMat4 model;
  TMat4 lightMatrix;
};

// The light that circles a lit mesh: eye (radius sin(speed t), height, radius cos(speed t)).
struct LightCircle {
  float radius = 0.5f;
  float height = 1.5f;
  float speed = 1.5f;
  TVector up{1, 0, 0};

  TVector EyeAt(float t) const;
};

class PrototypeScene : public Part {
 public:
  // Stored by every Update; Render and RenderScene read it.
  Data_Interface* engineData = nullptr;

  // The common step.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void PostInit() override {}

  virtual void LoadShaders() = 0;
  virtual void RenderScene(Data_Interface* engine, bool lightPass) = 0;

 protected:
  // Runs a loading step; a data file that cannot be opened or used (the loader has printed the line
  // naming it) is reported as one line naming the scene, and the scene finishes as one that cannot
  // run (`cannotRun`: played alone, the run ends with code 1) instead of ending the process.
  // False when the step failed.
  bool LoadOrFinish(const char* sceneName, const std::function<void()>& step);

  // Aux[0] := time, Aux[1] := the first tracked device's x (kept on the desktop); renderer and eye
  // copied from the engine.
  void DebugValues(Data_Interface* engine);
  // While the menu button is held: material := "../shaders/v_Material1.cpp" / "f_Material1.cpp",
  // the earlier program deleted.
  void ReloadMaterialOnMenu(Data_Interface* engine, TShader& material);
  // BeginLargeTarget, RenderScene(engine, true), ResolveLargeTarget.
  void LightPass(Data_Interface* engine);
  // Space (scancode 44) down: LoadShaders (and time := 0 when resetTime), then the key is cleared.
  void ReloadKey(Data_Interface* engine, bool resetTime);
  // BeginEyeTarget, RenderScene(engine, false), the overlay when asked, ResolveEyeTarget.
  void EyePass(Data_Interface* engine, bool overlay);
  // The post program over the eye target, "ttime" := time, the full-screen quad, then (when set)
  // overPost, drawing into the same post target before it is finished.
  void PostPass(Data_Interface* engine, TShader& post, const std::function<void()>& overPost = {});
  // The whole frame of a shadowed scene without a camera of its own: nothing once finished, else the
  // debug values, the material rebuild on the menu button, the light pass, the reload key (when
  // reloadKey is set; the clock is kept), the eye pass with the overlay, afterEyePass (when set),
  // the post pass.
  void ShadowedFrame(Data_Interface* engine, TShader& material, TShader& post, bool reloadKey,
                     const std::function<void()>& afterEyePass = {});

  // Steps 1 to 5 of the lit material: binds material, sets "IsPedestal" (when isPedestal >= 0), "MV",
  // "IsShadow", "PosY", in the light pass the light matrix as "MV", "Local" := model, the shadow map
  // on unit 6 as "texture2d_depth" and "LightMVP". Leaves matrix mode GL_TEXTURE with unit 0 active
  // and its texture matrix at identity (the still meshes' part transform). Returns the light matrix.
  TMat4 LitMaterial(Data_Interface* engine, TShader& material, const LightCircle& light, const TMat4& model,
                    bool lightPass, int isPedestal);

  // The pedestal scenes' common steps on the material program: the lit scene state, the lit material
  // with "IsPedestal" 0 and the light circling above (radius 0.5, height 1.5, speed 1.5, up x),
  // blending off, "Local" := Translate(0, 2.2, 0); then the ring (sub-mesh 1 of ring, eye pass only)
  // when ring is set, the fixed-function colour (1, 1, 0) when yellow is set; finally "Local" :=
  // the base's model, a tenth of the size raised by the controller's height.
  PedestalFrame PedestalSteps(Data_Interface* engine, TShader& material, bool lightPass, TMesh* ring, bool yellow);
};

// The shader paths of the programs that lie in "../shaders/" itself: "../shaders/v_<name>.cpp" and
// "../shaders/f_<name>.cpp".
void LoadRootProgram(TShader& program, const std::string& name);
// The screen-space ambient-occlusion post program ("v_postprocess.cpp", "f_postprocessSSAO.cpp").
void LoadSsaoPost(TShader& program);
// The common fixed-function state of the lit scenes: source-alpha blending, line smoothing on,
// polygon smoothing off, nicest hints.
void LitSceneState();
