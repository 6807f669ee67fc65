#include "prototypes/BlurredScene.h"

#include <GL/glew.h>

#include <cmath>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"

void BlurredScene::UpdateClearingEyeOffset(Data_Interface* engine) {
  PrototypeScene::Update(engine);
  engine->EyeOffset[0] = engine->EyeOffset[1] = engine->EyeOffset[2] = 0;
  if (engine->Renderer && !engine->Renderer->devices.empty()) engine->Aux[1] = engine->Renderer->devices[0].position[0];
}

void BlurredScene::BlurPass(TShader& blur) {
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  blur.Bind();
  blur.SetTexture(GL_TEXTURE_2D, 6, "Texture1", renderer->targets[eye == 0 ? 0 : 1].framebuffer.ColorTextures[0]);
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

TVector DriftPoint(float t) {
  float s[8];
  for (float& v : s) v = RandomUnit();
  const double time = t;
  const float y0 = s[0] * 7;
  const float x0 = (s[1] * 10 - 5) * 6;
  const float drift = static_cast<float>((s[2] + 0.2) * 10 * 0.015 * time);
  const float z = (std::fmod(s[3] * 100 + 10000 - drift, 10.0f) - 2) * 6;
  const float x = static_cast<float>(std::sin(s[5] * 100 + (s[4] + 0.5) * 0.2 * time) * 1.2 + x0);
  const float y = static_cast<float>(std::sin(s[7] * 100 + (s[6] + 0.5) * 0.2 * time) * 0.4 + y0);
  return TVector(x, y, z + 5);
}
