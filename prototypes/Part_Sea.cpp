/*
 * Draws a sea plane and a statue with two separate programs that share the same model matrix and
 * the reflection and sky pictures. Render sets the camera, draws the eye picture, blurs it into
 * the quarter target and then combines both in the post pass. The quarter target has to be
 * resolved before the post pass samples it.
 */
#include "prototypes/Part_Sea.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Console.h"
#include "prototypes/Part_GeometryShadowObjb.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

namespace {

// Acts on the texture bound at the moment, so it must directly follow the load of the picture it
// is meant for.
void RepeatWrap() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

LightCircle Part_Sea::Light() { return LightCircle{2.5f, 4.0f, 0.2f, TVector(0, 1, 0)}; }

// The pointer moves the eye over the plane y = 0: its x copy becomes z and its y copy becomes x.
// Copies of (3, 0) with a wheel of 0 give (0, 0, 3), and a wheel of 1 doubles that to (0, 0, 6).
Part_Sea::Camera Part_Sea::CameraFor(float mouseXCopy, float mouseYCopy, float wheel) {
  const float scale = 1.0f + wheel;
  Camera c{TVector(scale * mouseYCopy, 0, scale * mouseXCopy), TVector(0, 1, 0)};
  // With the pointer at rest, or a wheel of -1, the eye sits at the origin right below its target.
  // The view then points straight up, parallel to the usual up vector, and no sideways axis could
  // be formed, so z serves as up.
  if (std::fabs(c.eye.x) < 1e-6f && std::fabs(c.eye.z) < 1e-6f) c.up = TVector(0, 0, 1);
  return c;
}

void Part_Sea::Init() {
  LoadOrFinish("Part_Sea", [this] {
    LoadShaders();
    texture.LoadFromFile("..//resources//maxresdefault.jpg", false);
    strokeTexture.LoadFromFile("..//textures//stroke.jpg", false);
    reflection.LoadFromFile("..//textures//reflection2.jpg", false);
    RepeatWrap();
    sky.LoadFromFile("..//textures//sky2.jpg", false);
    RepeatWrap();
    seaPlane.LoadObjb("c://temp//seaplane.objb", 1.0f);
    statue.LoadObjb("c://temp//agalma2.objb", 1.0f);
  });
}

void Part_Sea::LoadShaders() {
  screenSpace.Load("../shaders/sea/v_postprocess.cpp", "../shaders/sea/f_ScreenSpaceEffect.cpp");
  // Wipes what the console showed up to here, so the messages of the four programs loaded below
  // are the ones left to read.
  oxu::ClearConsole();
  blur.Load("../shaders/sea/v_blur.cpp", "../shaders/sea/f_blur.cpp");
  seaMaterial.Load("../shaders/sea/v_Material1sea.cpp", "../shaders/sea/f_Material1sea.cpp");
  post.Load("../shaders/sea/v_postprocess.cpp", "../shaders/sea/f_postprocessSSAO.cpp");
  statueMaterial.Load("../shaders/sea/v_Material1.cpp", "../shaders/sea/f_Material1.cpp");
}

void Part_Sea::RenderScene(Data_Interface* engine, bool lightPass) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  LitSceneState();
  TMat4 model;
  // Both the sea and the statue use this slight enlargement, so they stay in place relative to
  // each other.
  model = model * TMat4::Scale(TVec3(1.01f, 1.01f, 1.01f));
  seaMaterial.Bind();
  seaMaterial.SetFloat("ttime", time);
  LitMaterial(engine, seaMaterial, Light(), model, lightPass, -1);
  seaMaterial.SetTexture(GL_TEXTURE_2D, 16, "texture2d_reflection", reflection.Id);
  seaMaterial.SetTexture(GL_TEXTURE_2D, 17, "texture2d_sky2", sky.Id);
  glDisable(GL_BLEND);
  seaMaterial.SetMat4("Local", model.m);
  seaPlane.Draw(-1);

  // The statue's program does not go through LitMaterial, so its matrices are set here by hand.
  // The reflection and sky samplers are set a second time because uniforms belong to one program
  // and do not carry over from the sea's.
  statueMaterial.Bind();
  statueMaterial.SetFloat("ttime", time);
  statueMaterial.SetMat4("MV", engine->MVP);
  statueMaterial.SetMat4("Local", model.m);
  statueMaterial.SetTexture(GL_TEXTURE_2D, 6, "texture2d_depth", renderer->targets[2].framebuffer.DepthTexture);
  statueMaterial.SetTexture(GL_TEXTURE_2D, 16, "texture2d_reflection", reflection.Id);
  statueMaterial.SetTexture(GL_TEXTURE_2D, 17, "texture2d_sky2", sky.Id);
  statue.Draw(-1);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// The point placed ahead is already at standing eye height, so the placement leaves the sea at the
// viewer's feet.
oxu::HeadsetView Part_Sea::HeadsetPlacement() const {
  // The statue (2 m tall) stands on the sea 2 m ahead of the viewer.
  return oxu::HeadsetView::At(oxu::StandingViewerPlacement(TVector(0, oxu::kStandingEyeHeight, 0), 2.0f));
}

void Part_Sea::Render(Data_Interface* engine) {
  if (!engine->VRMode) {
    const Camera c = CameraFor(engine->MouseX2, engine->MouseY2, engine->Wheel);
    engine->SetCamera(c.eye, TVector(0, 1, 0), c.up, 45);
  }
  // Kept even when the scene is finished, since the copy comes before that check. The reload key
  // comes after it, so a finished scene no longer reloads.
  std::copy(engine->MVP, engine->MVP + 16, viewProjection);
  if (finished) return;
  DebugValues(engine);
  ReloadKey(engine, true);
  EyePass(engine, false);
  renderer->BeginQuarterTarget();
  BlurPass();
  renderer->ResolveQuarterTarget();
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  // The blur comes from the quarter target resolved just above, and is added after the slot's own
  // textures are bound to the post program.
  post.SetTexture(GL_TEXTURE_2D, 26, "TextureBlur", renderer->targets[5].framebuffer.ColorTextures[0]);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

void Part_Sea::BlurPass() { BlurPassFrom(blur, VREngine2::kEyeSlotLeft); }

void Part_Sea::DrawStrokes() { DrawStrokeSprites(stroke, time, viewProjection, renderer, strokeTexture, strokePoints); }

// The quad is drawn with whatever program is bound, so the bind has to come first.
void Part_Sea::PostProcess() {
  BindScreenSpaceProgram(screenSpace, time, *engineData, renderer, viewProjection);
  DrawFullscreenQuad();
}
