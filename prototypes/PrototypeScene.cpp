/*
 * Gives the prototype scenes their common frame: clock, reload keys, light, eye and post passes,
 * and the setup of lit materials. A scene supplies RenderScene, which the passes call with a flag
 * that tells the light's view from the eye's. DebugValues has to come before any pass, since it
 * sets the renderer and eye they all use. The light pass goes before the eye pass so that the
 * depth LitMaterial binds belongs to the current frame.
 */
#include "prototypes/PrototypeScene.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animation/fileNotFound.h"
#include "assets/TMesh.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "scenes/SceneFrame.h"

// At t = 0 the light is at +z and moves towards +x. With radius 2.5, height 4 and speed 0.2, a
// quarter turn takes about 7.85 seconds and ends at (2.5, 4, 0).
TVector LightCircle::EyeAt(float t) const {
  const double angle = static_cast<double>(speed) * t;
  return TVector{static_cast<float>(radius * std::sin(angle)), height, static_cast<float>(radius * std::cos(angle))};
}

void PrototypeScene::Update(Data_Interface* engine) {
  engineData = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  time += deltaTime;
  frameCount += 1;
}

// Only fileNotFound ends the scene this way; other exceptions pass through to the caller. Whatever
// the step loaded before the throw stays loaded.
bool PrototypeScene::LoadOrFinish(const char* sceneName, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const fileNotFound&) {
    std::printf("%s: a data file is missing or unusable (see the line above); the scene ends\n", sceneName);
    std::fflush(stdout);
    finished = true;
    cannotRun = true;
    return false;
  }
}

void PrototypeScene::DebugValues(Data_Interface* engine) {
  engine->Aux[0] = time;
  if (engine->Renderer && !engine->Renderer->devices.empty()) engine->Aux[1] = engine->Renderer->devices[0].position[0];
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void PrototypeScene::ReloadMaterialOnMenu(Data_Interface* engine, TShader& material) {
  if (engine->MenuPressed) material.Load("../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp");
}

void PrototypeScene::LightPass(Data_Interface* engine) {
  renderer->BeginLargeTarget();
  RenderScene(engine, true);
  renderer->ResolveLargeTarget();
}

// The flag is cleared once the programs are rebuilt, so one key press gives one reload rather than
// one per frame.
void PrototypeScene::ReloadKey(Data_Interface* engine, bool resetTime) {
  if (!engine->Keys[44]) return;
  LoadShaders();
  if (resetTime) time = 0.0f;
  engine->Keys[44] = false;
}

void PrototypeScene::EyePass(Data_Interface* engine, bool overlay) {
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  // Drawn before the resolve, so the overlay becomes part of the picture that the post pass
  // processes.
  if (overlay) renderer->DrawOverlay(engine);
  renderer->ResolveEyeTarget(eye);
}

void PrototypeScene::PostPass(Data_Interface* engine, TShader& post, const std::function<void()>& overPost) {
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  // Runs after the fullscreen quad and before the target closes, so what it draws lies on top of
  // the finished picture, untouched by the post program.
  if (overPost) overPost();
  renderer->EndPostTarget(eye);
}

void PrototypeScene::ShadowedFrame(Data_Interface* engine, TShader& material, TShader& post, bool reloadKey,
                                   const std::function<void()>& afterEyePass) {
  if (finished) return;
  DebugValues(engine);
  ReloadMaterialOnMenu(engine, material);
  LightPass(engine);
  // The reload falls between the passes, so in that frame the shadows still come from the old
  // programs and the eye picture from the new ones. The clock keeps running.
  if (reloadKey) ReloadKey(engine, false);
  EyePass(engine, true);
  if (afterEyePass) afterEyePass();
  PostPass(engine, post);
}

TMat4 PrototypeScene::LitMaterial(Data_Interface* engine, TShader& material, const LightCircle& light,
                                  const TMat4& model, bool lightPass, int isPedestal) {
  material.Bind();
  // A negative value leaves the uniform as it was, for materials that do not use it.
  if (isPedestal >= 0) material.SetFloat("IsPedestal", static_cast<float>(isPedestal));
  material.SetMat4("MV", engine->MVP);
  TMat4 projection;
  std::copy(engine->Projection, engine->Projection + 16, projection.m);
  TMat4 lightMatrix;
  // The light matrix is built on the matrix stacks and must find the texture stack of unit 0 selected,
  // so that its push and pop balance. The pop puts back whatever that matrix held before, such as an
  // animated figure's part transforms left from the last draw: the still meshes drawn next read it,
  // so it is set to the identity they are drawn with.
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  ComputeLightMatrix(&lightMatrix, light.EyeAt(time), TVector{0, 0, 0}, light.up, projection);
  glLoadIdentity();
  material.SetFloat("IsShadow", 0.0f);
  material.SetFloat("PosY", static_cast<float>(0.1 * static_cast<double>(engine->MouseX)));
  // Overrides the camera matrix set above. LightMVP below is set in both passes, so the eye pass
  // can look up the same light view.
  if (lightPass) {
    material.SetMat4("MV", lightMatrix.m);
    material.SetFloat("IsShadow", 1.0f);
  }
  material.SetMat4("Local", model.m);
  material.SetTexture(GL_TEXTURE_2D, 6, "texture2d_depth", renderer->targets[2].framebuffer.DepthTexture);
  material.SetMat4("LightMVP", lightMatrix.m);
  return lightMatrix;
}

PedestalFrame PrototypeScene::PedestalSteps(Data_Interface* engine, TShader& material, bool lightPass, TMesh* ring,
                                            bool yellow) {
  LitSceneState();
  PedestalFrame frame;
  frame.lightMatrix = LitMaterial(engine, material, LightCircle{}, frame.model, lightPass, 0);
  // LitSceneState has just switched blending on; the pedestal is drawn opaque.
  glDisable(GL_BLEND);
  frame.model = frame.model * TMat4::Translate(TVec3(0, 2.2f, 0));
  material.SetMat4("Local", frame.model.m);
  if (yellow) glColor3f(1, 1, 0);
  // The ring is drawn 2.2 above the base, and only for the eye, so it casts no shadow.
  if (ring && !lightPass) ring->Draw(1);
  const float lift = engine->ControllerPosition[1];
  // The step down cancels the 2.2 of the ring, leaving the controller's height and a scale of a
  // tenth. With a height of 1.5, a model point at y = 10 ends at 2.5. The caller draws its figure
  // with this matrix, already set as "Local".
  frame.model = frame.model * TMat4::Translate(TVec3(0, -2.2f, 0)) * TMat4::Translate(TVec3(0, lift, 0)) *
                TMat4::Scale(TVec3(0.1f, 0.1f, 0.1f));
  material.SetMat4("Local", frame.model.m);
  return frame;
}

// One name stands for a pair of files: "Material1" loads v_Material1.cpp and f_Material1.cpp.
void LoadRootProgram(TShader& program, const std::string& name) {
  program.Load("../shaders/v_" + name + ".cpp", "../shaders/f_" + name + ".cpp");
}

void LoadSsaoPost(TShader& program) { program.Load("../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp"); }

// Depth testing and face culling are not touched, so they stay as the previous pass left them.
void LitSceneState() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
}
