/*
 * Draws two lit scenes, a statue and a block of strata, each in a light pass followed by an eye
 * pass through its own RenderScene. The statue then goes straight to a post pass, while the strata
 * send the eye image through a lines pass and a blur pass before their post program combines the
 * two. The statue scene keeps a copy of the frame's camera matrix, which its stroke sprites and
 * screen-space program use. Each HeadsetPlacement repeats the transform of its RenderScene, so a
 * change to one has to be made in the other.
 */
#include "prototypes/Part_GeometryShadowObjb.h"

#include <GL/glew.h>

#include <cmath>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Console.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

namespace {

const char* const kStatueFolder = "../shaders/geometryshadowobjb/";
const char* const kStrataFolder = "../shaders/geometryshadowobjbrupture/";

// The two parts are joined as they are, so the folder has to end in a slash.
void LoadFrom(TShader& program, const char* folder, const char* vertex, const char* fragment) {
  program.Load(std::string(folder) + vertex, std::string(folder) + fragment);
}

// The eye target's resolved colour textures 0 to 2 on units 0 to 2 and its depth on unit 3.
void BindEyeTextures(TShader& program, VREngine2* renderer, int eye) {
  // Slot 0 belongs to eye 0 and slot 1 to the other eye. The target has to be resolved before its
  // textures are read here.
  const TFrameBuffer& target = renderer->targets[eye == 0 ? 0 : 1].framebuffer;
  program.SetTexture(GL_TEXTURE_2D, 0, "Texture1", target.ColorTextures[0]);
  program.SetTexture(GL_TEXTURE_2D, 1, "Texture2", target.ColorTextures[1]);
  program.SetTexture(GL_TEXTURE_2D, 2, "Texture3", target.ColorTextures[2]);
  program.SetTexture(GL_TEXTURE_2D, 3, "TextureDepth", target.DepthTexture);
}

}  // namespace

// ---- the statue ----

TVector Part_GeometryShadowObjb::CameraEye(float mouseX, float mouseY, float wheel) {
  const double a = mouseX;
  // The wheel scales distance and height together: at wheel 0 and mouseY 0 the eye is 0.15 from
  // the axis and 0.1 high, at wheel 1 it is 0.195 and 0.13. At about -3.3 the scale reaches zero,
  // and below that the eye crosses to the other side.
  const double s = 0.05 * (1.0 + 0.3 * wheel);
  return TVector(static_cast<float>(s * 3 * std::sin(a)), static_cast<float>(s * (mouseY + 2.0)),
                 static_cast<float>(s * 3 * std::cos(a)));
}

LightCircle Part_GeometryShadowObjb::Light() { return LightCircle{2.5f, 4.0f, 0.2f, TVector{0, 1, 0}}; }

void Part_GeometryShadowObjb::Init() {
  LoadShaders();
  texture.LoadFromFile("..//resources//maxresdefault.jpg", false);
  strokeTexture.LoadFromFile("..//textures//stroke.jpg", false);
  reflection.LoadFromFile("..//textures//reflection.jpg", false);
  statue.LoadObjb("c://temp//agalma3.objb", 1.0f, false);
  strokePoints.Create(kStrokePoints);
}

void Part_GeometryShadowObjb::LoadShaders() {
  LoadFrom(screenSpace, kStatueFolder, "v_postprocess.cpp", "f_ScreenSpaceEffect.cpp");
  // Wipes whatever is on the console by now, anything printed by the load above included; output
  // of the two loads below stays readable.
  oxu::ClearConsole();
  LoadFrom(material, kStatueFolder, "v_Material1.cpp", "f_Material1.cpp");
  LoadFrom(post, kStatueFolder, "v_postprocess.cpp", "f_postprocessSSAO.cpp");
}

void Part_GeometryShadowObjb::RenderScene(Data_Interface* engine, bool lightPass) {
  LitSceneState();
  // HeadsetPlacement scales the bounding box by the same 1.01.
  TMat4 model = TMat4::Scale(TVec3(1.01f, 1.01f, 1.01f));
  LitMaterial(engine, material, Light(), model, lightPass, -1);
  material.SetFloat("ttime", time);
  material.SetTexture(GL_TEXTURE_2D, 16, "texture2d_reflection", reflection.Id);
  glDisable(GL_BLEND);
  material.SetMat4("Local", model.m);
  statue.Draw(-1);
  glDisableClientState(GL_VERTEX_ARRAY);
}

namespace {

// The strata stand at the first tracked device when there is one (the origin otherwise), drawn at a
// tenth of their size and raised 2.2 of their own units.
constexpr float kStrataScale = 0.1f;
constexpr float kStrataLift = 2.2f;

TVector StrataOrigin(const VREngine2* renderer) {
  // With no renderer yet, or no tracked device, the strata stand at the origin. HeadsetPlacement
  // passes the scene's own pointer, RenderScene the engine's.
  if (!renderer || renderer->devices.empty()) return TVector(0, 0, 0);
  const auto& p = renderer->devices[0].position;
  return TVector(p[0], p[1], p[2]);
}

}  // namespace

oxu::HeadsetView Part_GeometryShadowObjb::HeadsetPlacement() const {
  // The statue on its plinth, drawn at 1.01 of its size about the origin.
  return oxu::PlaceBox(statue.bbMin * 1.01f, statue.bbMax * 1.01f, 0.6f);
}

void Part_GeometryShadowObjb::Render(Data_Interface* engine) {
  if (!engine->VRMode) engine->SetCamera(CameraEye(mouseX, mouseY, engine->Wheel), TVector(0, 0.1f, 0), TVector(0, 1, 0), 55);
  // Taken after SetCamera, so on the desktop it holds this frame's camera. DrawStrokes and
  // PostProcess read this copy, not the engine's matrix.
  std::copy(engine->MVP, engine->MVP + 16, viewProjection);
  if (finished) return;
  DebugValues(engine);
  ReloadMaterialOnMenu(engine, material);
  LightPass(engine);
  ReloadKey(engine, true);
  EyePass(engine, false);
  PostPass(engine, post);
}

void DrawStrokeSprites(TShader& stroke, float time, const float* viewProjection, VREngine2* renderer,
                       const TTexture& strokeTexture, PointBuffer& points) {
  // Without a program there is nothing to draw with, and its uniforms would have no program to go to.
  if (stroke.Program == 0) return;
  // Blending is on for the sprites only and is switched off again at the end.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  stroke.Bind();
  stroke.SetFloat("ttime", time);
  stroke.SetMat4("MVP", viewProjection);
  // Takes units 0 to 3, which is why the stroke texture goes on unit 4. The textures are those of
  // eye 0, whichever eye is being drawn.
  BindEyeTextures(stroke, renderer, 0);
  stroke.SetTexture(GL_TEXTURE_2D, 4, "Stroke", strokeTexture.Id);
  // Lets the vertex shader set each sprite's size through gl_PointSize; without it the fixed
  // glPointSize would apply.
  glEnable(GL_PROGRAM_POINT_SIZE);
  points.Draw();
  glDisable(GL_BLEND);
}

void Part_GeometryShadowObjb::DrawStrokes() {
  DrawStrokeSprites(stroke, time, viewProjection, renderer, strokeTexture, strokePoints);
}

// Only binds the program and sets its inputs; the caller issues the draw. The image it reads is
// the first colour texture of target slot 0.
void BindScreenSpaceProgram(TShader& screenSpace, float time, const Data_Interface& engine, VREngine2* renderer,
                            const float* viewProjection) {
  glDisable(GL_BLEND);
  screenSpace.Bind();
  screenSpace.SetFloat("time", time);
  screenSpace.SetVec3("resolution", engine.Width, engine.Height, 0);
  screenSpace.SetVec3("mouse", engine.MouseX, engine.MouseY, 0);
  screenSpace.SetTexture(GL_TEXTURE_2D, 0, "Texture1", renderer->targets[0].framebuffer.ColorTextures[0]);
  screenSpace.SetMat4("MVP", viewProjection);
}

void Part_GeometryShadowObjb::PostProcess() {
  // Dereferences engineData, so it must be set before this runs.
  BindScreenSpaceProgram(screenSpace, time, *engineData, renderer, viewProjection);
  DrawFullscreenQuad();
}

// ---- the strata ----

TVector Part_GeometryShadowObjbRupture::CameraEye(float t, float mouseX, float wheel) {
  // One turn takes about 63 seconds. At wheel 0 the eye is 18 from the axis and 12 high; the wheel
  // changes both in the same ratio, so the viewing angle stays the same until the scale reaches
  // zero at wheel -6.
  const double a = 0.1 * t + mouseX;
  const double s = wheel + 6.0;
  return TVector(static_cast<float>(s * 3 * std::sin(a)), static_cast<float>(s * 2), static_cast<float>(s * 3 * std::cos(a)));
}

LightCircle Part_GeometryShadowObjbRupture::Light(float wheel) {
  // A wheel at rest reads 0, which would shrink the first two values to nothing, so it counts as
  // 1: they are then 1.5 and 2.5, and 3 and 5 at wheel 2. The third value does not follow the
  // wheel.
  const float w = wheel == 0.0f ? 1.0f : wheel;
  return LightCircle{1.5f * w, 2.5f * w, 1.5f, TVector{1, 0, 0}};
}

void Part_GeometryShadowObjbRupture::Init() {
  LoadShaders();
  texture.LoadFromFile("..//resources//maxresdefault.jpg", false);
  strata.LoadObjb("c://temp//strat2.objb", 1.0f, false);
}

void Part_GeometryShadowObjbRupture::LoadShaders() {
  LoadFrom(post, kStrataFolder, "v_postprocess.cpp", "f_postprocessSSAO.cpp");
  LoadFrom(lines, kStrataFolder, "v_postprocess.cpp", "f_postprocessLINES.cpp");
  LoadFrom(material, kStrataFolder, "v_Material1.cpp", "f_Material1.cpp");
  LoadFrom(blur, kStrataFolder, "v_blur.cpp", "f_blur.cpp");
}

void Part_GeometryShadowObjbRupture::RenderScene(Data_Interface* engine, bool lightPass) {
  LitSceneState();
  const TVector at = StrataOrigin(engine->Renderer);
  TMat4 model = TMat4::Translate(TVec3(at.x, at.y, at.z)) * TMat4::Scale(TVec3(kStrataScale, kStrataScale, kStrataScale));
  LitMaterial(engine, material, Light(engine->Wheel), model, lightPass, -1);
  material.SetFloat("ttime", time);
  glDisable(GL_BLEND);
  // Multiplied on the right, the lift acts before the scale: a vertex at y = 1 ends at (1 + 2.2) x
  // 0.1 = 0.32 above the device. LitMaterial was given the matrix without the lift, so "Local" has
  // to be set again before the draw.
  model = model * TMat4::Translate(TVec3(0, kStrataLift, 0));
  material.SetMat4("Local", model.m);
  strata.Draw(-1);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_GeometryShadowObjbRupture::Render(Data_Interface* engine) {
  if (!engine->VRMode) engine->SetCamera(CameraEye(time, mouseX, engine->Wheel), TVector(0, 0, 0), TVector(0, 1, 0), 75);
  if (finished) return;
  DebugValues(engine);
  ReloadMaterialOnMenu(engine, material);
  LightPass(engine);
  ReloadKey(engine, false);
  EyePass(engine, true);
  // From here each pass samples what the one before resolved: lines read the eye target, blur
  // reads the full target, and post reads the full and quarter targets. Moving a pass ahead of the
  // resolve it depends on would show it an older image.
  renderer->BeginFullTarget();
  LinesPass();
  renderer->ResolveFullTarget();
  renderer->BeginQuarterTarget();
  BlurPass();
  renderer->ResolveQuarterTarget();
  renderer->BeginPostTarget(eye);
  post.Bind();
  post.SetTexture(GL_TEXTURE_2D, 0, "Texture1", renderer->targets[VREngine2::kFullSlot].framebuffer.ColorTextures[0]);
  post.SetTexture(GL_TEXTURE_2D, 1, "TextureBlur", renderer->targets[VREngine2::kQuarterSlot].framebuffer.ColorTextures[0]);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

// Expects the caller to have opened the full target, since it clears and fills whatever is bound.
// It reads the eye target of the current eye.
void Part_GeometryShadowObjbRupture::LinesPass() {
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  lines.Bind();
  BindEyeTextures(lines, renderer, eye);
  DrawFullscreenQuad();
}

// Fills the quarter target the caller opened, from the resolved output of LinesPass.
void Part_GeometryShadowObjbRupture::BlurPass() {
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  blur.Bind();
  blur.SetTexture(GL_TEXTURE_2D, 6, "Texture1", renderer->targets[VREngine2::kFullSlot].framebuffer.ColorTextures[0]);
  DrawFullscreenQuad();
}

oxu::HeadsetView Part_GeometryShadowObjbRupture::HeadsetPlacement() const {
  // The strata where RenderScene draws them, seen as the desktop camera (the pointer and the wheel at
  // rest) sees them: from above, their lit top where the circling light's highlight moves, turning
  // with the camera's orbit.
  const TVector at = StrataOrigin(renderer), lift(0, kStrataLift, 0);
  // The lift is added before scaling, as in RenderScene. With the wheel at 0 the view is taken
  // from 18 out and 12 up, relative to the strata's origin.
  return oxu::PlaceBoxAsSeenFrom(at + (strata.bbMin + lift) * kStrataScale, at + (strata.bbMax + lift) * kStrataScale,
                                 0.6f, at + CameraEye(time, 0.0f, 0.0f), at);
}
