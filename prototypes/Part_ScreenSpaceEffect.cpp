/*
 * Draws a shadowed statue and then runs a screen-space program over the finished picture. Render
 * fixes the camera first and keeps its view-projection, which the later full-screen pass needs to
 * match the picture. The light pass precedes the eye pass so that the shadow map is ready.
 * PostProcess is handed to PostPass as a callback and runs inside it.
 */
#include "prototypes/Part_ScreenSpaceEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "prototypes/Part_GeometryShadowObjb.h"
#include "render/DrawHelpers.h"

namespace {
const char* const kFolder = "../shaders/screenspaceeffect/";
}  // namespace

// At rest (0, 0, 0) the eye is at (0, 0.5, 3). A wheel of 10 doubles the factor and gives (0, 1,
// 6). The pointer's y is added to eye and target alike, so it lifts the view without tilting it.
Part_ScreenSpaceEffect::Camera Part_ScreenSpaceEffect::CameraFor(float mouseX, float mouseY, float wheel) {
  const double a = mouseX;
  // The clamp keeps the sign: a factor of -0.005 becomes -0.01 and exactly 0 becomes 0.01, which
  // leaves the eye 0.03 from the axis.
  double s = 1.0 + 0.1 * wheel;
  // At a wheel of -10 the circle would shrink onto the target and the view would have no direction.
  if (std::fabs(s) < kLeastCircle) s = s < 0 ? -kLeastCircle : kLeastCircle;
  return Camera{TVector(static_cast<float>(s * 3 * std::sin(a)), static_cast<float>(s * 0.5 + mouseY),
                        static_cast<float>(s * 3 * std::cos(a))),
                TVector(0, mouseY, 0)};
}

Part_ScreenSpaceEffect::Camera Part_ScreenSpaceEffect::ScreenSpaceViewPoints(const Data_Interface& engine,
                                                                            const DeviceRecord& head) {
  // On the desktop the record's forward field holds the point looked at, not a direction.
  if (!engine.VRMode)
    return Camera{TVector(head.position[0], head.position[1], head.position[2]),
                  TVector(head.forward[0], head.forward[1], head.forward[2])};
  // View takes scene points to eye space, where the eye is the origin, so its inverse takes the
  // origin back to the eye's place in the scene. A view that only shifts by (0, 0, -3) gives (0,
  // 0, 3).
  Matrix4 eyeToScene;
  std::copy(engine.View, engine.View + 16, eyeToScene.m);
  eyeToScene.Invert();
  const Vector3 eye = eyeToScene.TransformPoint(Vector3(0, 0, 0));
  return Camera{TVector(eye.x, eye.y, eye.z), CameraFor(engine.MouseX2, engine.MouseY2, engine.Wheel).target};
}

LightCircle Part_ScreenSpaceEffect::Light() { return LightCircle{1.5f, 9.5f, 0.2f, TVector{1, 0, 0}}; }

// The scale applies to the shift as well, so the statue sinks by 0.001 in the scene, not by 1: a
// file point at height 1000 lands at 0.999.
TMat4 Part_ScreenSpaceEffect::Model() {
  return TMat4::Scale(TVec3(0.001f, 0.001f, 0.001f)) * TMat4::Translate(TVec3(0, -1, 0));
}

void Part_ScreenSpaceEffect::Init() {
  LoadOrFinish("Part_ScreenSpaceEffect", [this] {
    // Builds the screen-space program alone. The post and material programs are loaded here in
    // Init, so a call of LoadShaders leaves them as they are.
    LoadShaders();
    post.Load(std::string(kFolder) + "v_postprocess.cpp", std::string(kFolder) + "f_postprocessSSAO.cpp");
    texture.LoadFromFile("..//resources//maxresdefault.jpg", false);
    material.Load(std::string(kFolder) + "v_Material1.cpp", std::string(kFolder) + "f_Material1.cpp");
    strokeTexture.LoadFromFile("..//textures//stroke.jpg", false);
    reflection.LoadFromFile("..//textures//reflection.jpg", false);
    sample.LoadFromFile("c://temp//sample1.jpg", false);
    statue.LoadObjb("c://temp//agalma2.objb", 1.0f, false);
    strokePoints.Create(kStrokePoints);
  });
}

void Part_ScreenSpaceEffect::LoadShaders() {
  screenSpace.Load("../shaders/geometryshadowobjb/v_postprocess.cpp",
                "../shaders/geometryshadowobjb/f_ScreenSpaceEffect.cpp");
}

void Part_ScreenSpaceEffect::RenderScene(Data_Interface* engine, bool lightPass) {
  LitSceneState();
  LitMaterial(engine, material, Light(), TMat4::Scale(TVec3(0.001f, 0.001f, 0.001f)), lightPass, -1);
  material.SetFloat("ttime", time);
  material.SetTexture(GL_TEXTURE_2D, 16, "texture2d_reflection", reflection.Id);
  glDisable(GL_BLEND);
  // Set after LitMaterial, which was given the scale alone, so that the statue is drawn with the
  // lowered model.
  material.SetMat4("Local", Model().m);
  // The shadow map needs depth only, so the statue goes out in one call. The eye pass needs a
  // separate call per sub-mesh, because the material index is a uniform and cannot change within
  // one.
  if (lightPass) {
    statue.Draw(-1);
  } else {
    for (int i = 0; i < statue.groupCount; ++i) {
      material.SetFloat("Material", static_cast<float>(i));
      statue.Draw(i);
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_ScreenSpaceEffect::Render(Data_Interface* engine) {
  if (!engine->VRMode) {
    const Camera c = CameraFor(engine->MouseX2, engine->MouseY2, engine->Wheel);
    engine->SetCamera(c.eye, c.target, TVector(0, 1, 0), 55);
  }
  // Copied after SetCamera and before anything can return, so the screen-space pass works with the
  // same matrix as this frame's picture.
  std::copy(engine->MVP, engine->MVP + 16, viewProjection);
  if (finished) return;
  DebugValues(engine);
  ReloadMaterialOnMenu(engine, material);
  LightPass(engine);
  ReloadKey(engine, true);
  EyePass(engine, false);
  PostPass(engine, post, [this] { PostProcess(); });
}

void Part_ScreenSpaceEffect::DrawStrokes() {
  DrawStrokeSprites(stroke, time, viewProjection, renderer, strokeTexture, strokePoints);
}

void Part_ScreenSpaceEffect::PostProcess() {
  // Binds the program first; the values set below go to whichever program is bound.
  BindScreenSpaceProgram(screenSpace, time, *engineData, renderer, viewProjection);
  const Camera seen = ScreenSpaceViewPoints(*engineData, renderer->head);
  screenSpace.SetVec3("PosV", seen.eye.x, seen.eye.y, seen.eye.z);
  screenSpace.SetVec3("DirV", seen.target.x, seen.target.y, seen.target.z);
  screenSpace.SetTexture(GL_TEXTURE_2D, 8, "Texture1Depth", renderer->targets[0].framebuffer.DepthTexture);
  screenSpace.SetTexture(GL_TEXTURE_2D, 6, "Sample", sample.Id);
  DrawFullscreenQuad();
}

oxu::HeadsetView Part_ScreenSpaceEffect::HeadsetPlacement() const {
  // The desktop's view of the statue with the pointer at rest.
  const Camera c = CameraFor(0.0f, 0.0f, 0.0f);
  return oxu::FromDesktopCamera(c.eye, c.target);
}
