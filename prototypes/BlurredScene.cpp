/*
 * Supplies the render steps that derived prototype scenes share: a blur over an eye target, a post
 * pass, the pier material with its light, and a field of drifting points. Data passes between the
 * steps through renderer slots and members. The post pass samples slot 5, so the blur has to be
 * drawn there first, and it uploads the screenDiff that TrackViewPoint last computed. The point
 * functions are free functions without stored state; their repeatability rests on the seed and on
 * the order of random draws.
 */
#include "prototypes/BlurredScene.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "render/TTexture.h"

// The offset is cleared after the base update, so nothing that step stored there survives, and
// before the device test, so it is zero on both return paths. Without a renderer or devices,
// Aux[1] is not touched here.
bool BlurredScene::UpdateClearingEyeOffset(Data_Interface* engine) {
  PrototypeScene::Update(engine);
  engine->EyeOffset[0] = engine->EyeOffset[1] = engine->EyeOffset[2] = 0;
  if (!engine->Renderer || engine->Renderer->devices.empty()) return false;
  engine->Aux[1] = engine->Renderer->devices[0].position[0];
  return true;
}

void BlurredScene::BlurPass(TShader& blur) { BlurPassFrom(blur, eye == 0 ? 0 : 1); }

// No destination is bound here: the clear and the quad go to the framebuffer the caller has bound,
// which must not be the one whose texture is sampled.
void BlurredScene::BlurPassFrom(TShader& blur, int slot) {
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  blur.Bind();
  blur.SetTexture(GL_TEXTURE_2D, 6, "Texture1", renderer->targets[slot].framebuffer.ColorTextures[0]);
  DrawFullscreenQuad();
}

void BlurredScene::BlurPostPass(TShader& post) {
  renderer->BeginPostTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetTexture(GL_TEXTURE_2D, 26, "TextureBlur", renderer->targets[5].framebuffer.ColorTextures[0]);
  post.SetFloat("ttime", time);
  post.SetVec3("ScreenDiff", screenDiff[0], screenDiff[1], screenDiff[2]);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

// Each coordinate of p is one group of four matrix elements applied to (q, 1). An identity view
// gives q = (0, 0, 1) and p = (0, 0, 1), so the first call reports that whole point as the
// difference from the zeroed start, and a second call with the same view reports zero. An extra
// call within a frame would therefore wipe out the motion.
void BlurredScene::TrackViewPoint(Data_Interface* engine) {
  const float* v = engine->View;
  const float q[3] = {v[2], v[6], v[10]};
  for (int i = 0; i < 3; ++i) {
    const float p = v[4 * i] * q[0] + v[4 * i + 1] * q[1] + v[4 * i + 2] * q[2] + v[4 * i + 3];
    screenDiff[i] = p - previousViewPoint[i];
    previousViewPoint[i] = p;
  }
}

void BlurredScene::PierSamplers(TShader& program, const PierLight& light, const TTexture& logo1, const TTexture& logo2) {
  program.SetTexture(GL_TEXTURE_2D, 6, "texture2d_depth", renderer->targets[2].framebuffer.DepthTexture);
  program.SetTexture(GL_TEXTURE_2D, 7, "texture2d_depth2", renderer->targets[3].framebuffer.DepthTexture);
  program.SetTexture(GL_TEXTURE_2D, 8, "texture2d_reflection", renderer->targets[4].framebuffer.ColorTextures[0]);
  program.SetTexture(GL_TEXTURE_2D, 17, "Logo1Texture", logo1.Id);
  program.SetTexture(GL_TEXTURE_2D, 18, "Logo2Texture", logo2.Id);
  const TMat4 identity;
  program.SetMat4("LightMVP", light.view.m);
  program.SetMat4("LightMVP2", identity.m);
}

PierLight BlurredScene::PierMaterial(Data_Interface* engine, TShader& material, const TVector& lightEye, float fttime,
                                     bool reflection, bool lightPass, const TMat4& local, const TTexture& logo1,
                                     const TTexture& logo2, const TTexture& wood1, const TTexture& wood2) {
  material.Bind();
  material.SetFloat("IsReflection", reflection ? 1.0f : 0.0f);
  material.SetFloat("fttime", fttime);
  material.SetMat4("MV", engine->MVP);
  material.SetFloat("HasReflection", 1);
  glColor3f(1, 1, 1);
  const TVector target(0, 0, 3.0f), up(0, 1, 0);
  TMat4 projection;
  std::copy(engine->Projection, engine->Projection + 16, projection.m);
  PierLight light;
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  ComputeLightMatrix(&light.view, lightEye, target, up, projection);
  ComputeLightProjection(light.projection, lightEye, target, up, 45, 1);
  material.SetFloat("IsShadow", 0);
  material.SetFloat("PosY", static_cast<float>(engine->MouseX * 0.1));
  // Replaces the camera matrix set above, so this has to stay after that upload and after
  // light.view is computed.
  if (lightPass) {
    material.SetMat4("MV", light.view.m);
    material.SetFloat("IsShadow", 1);
  }
  const TMat4 identity;
  material.SetMat4("LightMat", light.projection);
  material.SetMat4("Local", local.m);
  PierSamplers(material, light, logo1, logo2);
  glDisable(GL_BLEND);
  material.SetFloat("HasReflection", 0);
  material.SetFloat("HasShadows", 0);
  glColor3f(1, 1, 1);
  material.SetFloat("IsCar", 0);
  material.SetMat4("Local", local.m);
  material.SetTexture(GL_TEXTURE_2D, 9, "texture2d_stone", wood1.Id);
  material.SetTexture(GL_TEXTURE_2D, 10, "texture2d_stone2", wood2.Id);
  return light;
}

TVector DriftPoint(float t) {
  float s[8];
  // All eight values are drawn before any is used, which fixes their order. Drawing more or fewer
  // would shift the lanes of every later point.
  for (float& v : s) v = RandomUnit();
  const double time = t;
  const float y0 = s[0] * 7;
  const float x0 = (s[1] * 10 - 5) * 6;
  const float drift = static_cast<float>((s[2] + 0.2) * 10 * 0.015 * time);
  // The 10000 keeps the fmod argument positive while drift is smaller than that; z then stays in
  // [-12, 48) and falls as t grows. With s[2] = 0.8, s[3] = 0.5 and t = 10, drift is 1.5, the
  // remainder of 10048.5 is 8.5, and z is 39, drawn at 44.
  const float z = (std::fmod(s[3] * 100 + 10000 - drift, 10.0f) - 2) * 6;
  const float x = static_cast<float>(std::sin(s[5] * 100 + (s[4] + 0.5) * 0.2 * time) * 1.2 + x0);
  const float y = static_cast<float>(std::sin(s[7] * 100 + (s[6] + 0.5) * 0.2 * time) * 0.4 + y0);
  return TVector(x, y, z + 5);
}

void DrawDriftPoints(int count, float t, float pointSize, const float* fade) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // Reseeding on each call gives point i the same lane in every frame, so only t moves it. It also
  // restarts the generator for whatever draws from it next.
  oxu::SeedRandom(422342);
  glPointSize(pointSize);
  glBegin(GL_POINTS);
  for (int i = 0; i < count; ++i) {
    const TVector p = DriftPoint(t);
    const float c = fade ? DriftBrightness(TVector(p.x, p.y, p.z - 5), *fade) : 1.0f;
    glColor4f(c, c, c, 1);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

float DriftBrightness(const TVector& p, float fade) {
  const double length = std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                                  static_cast<double>(p.z) * p.z);
  // At distance 10 and full fade this is 0.7, giving a brightness of 0.14.
  const float b = std::clamp(static_cast<float>(1 - 0.03 * length), 0.0f, 1.0f);
  return static_cast<float>(b * std::clamp(fade, 0.0f, 1.0f) * 0.2);
}
