// VREngine2: the render-target passes every scene draws through. Render thread only; each operation
// leaves the framebuffer bindings and GL state its declaration names, because the scenes' drawing
// that follows relies on exactly that state.
#include <GL/glew.h>

#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"

namespace {
int EyeSlot(int eye) { return eye != 0 ? VREngine2::kEyeSlotRight : VREngine2::kEyeSlotLeft; }

void BindDefaultFramebuffers() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}
}  // namespace

void VREngine2::BeginEyeTarget(int eye) {
  TFrameBuffer& fb = targets[EyeSlot(eye)].framebuffer;
  // Re-attaching the resolved textures undoes the spare texture the previous post pass left on
  // colour attachment 0, so the eye resolve never overwrites the last finished picture.
  fb.AttachTextures();
  fb.BindDrawBuffers(3);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_MULTISAMPLE);
  glViewport(0, 0, static_cast<GLsizei>(renderWidth), static_cast<GLsizei>(renderHeight));
  glEnable(GL_DEPTH_TEST);
}

void VREngine2::ResolveEyeTarget(int eye) {
  targets[EyeSlot(eye)].framebuffer.Resolve(3, true);
  if (eye != 0) BindDefaultFramebuffers();
}

RenderTargetSlot* VREngine2::BeginPostTarget(int eye) {
  glColor3f(1.0f, 1.0f, 1.0f);
  RenderTargetSlot& slot = targets[EyeSlot(eye)];
  TFrameBuffer& fb = slot.framebuffer;
  fb.AttachSpareTexture();  // its status is not looked at
  // The post program draws into multisample colour 0, which still holds the eye image; it must cover
  // every pixel (DrawFullscreenQuad turns the depth test off).
  fb.BindDrawBuffers(1);
  const TFrameBuffer& sizeSource = targets[kEyeSlotRight].framebuffer;
  glViewport(0, 0, sizeSource.Width, sizeSource.Height);
  glBindTexture(GL_TEXTURE_2D, fb.ColorTextures[0]);
  return &slot;
}

void VREngine2::BindTargetTextures(RenderTargetSlot* slot, TShader* program) {
  const TFrameBuffer& fb = slot->framebuffer;
  program->Bind();
  program->SetTexture(GL_TEXTURE_2D, 0, "Texture1", fb.ColorTextures[0]);
  program->SetTexture(GL_TEXTURE_2D, 1, "Texture2", fb.ColorTextures[1]);
  program->SetTexture(GL_TEXTURE_2D, 2, "Texture3", fb.ColorTextures[2]);
  program->SetTexture(GL_TEXTURE_2D, 3, "TextureDepth", fb.DepthTexture);
}

void VREngine2::EndPostTarget(int eye) {
  glUseProgram(0);
  targets[eye == 1 ? kEyeSlotRight : kEyeSlotLeft].framebuffer.Resolve(1, false);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void VREngine2::BeginSingleTarget(int slot, int width, int height) {
  TFrameBuffer& fb = targets[slot].framebuffer;
  fb.AttachTextures();
  glBindFramebuffer(GL_FRAMEBUFFER, fb.MultisampleFramebuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_MULTISAMPLE);
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
}

void VREngine2::ResolveSingleTarget(int slot) {
  targets[slot].framebuffer.Resolve(1, true);
  BindDefaultFramebuffers();
}

RenderTargetSlot* VREngine2::BeginLargeTarget() {
  BeginSingleTarget(kLargeSlot, LargeSide(renderWidth), LargeSide(renderHeight));
  return &targets[kLargeSlot];
}

void VREngine2::ResolveLargeTarget() { ResolveSingleTarget(kLargeSlot); }

RenderTargetSlot* VREngine2::BeginLargeTarget2() {
  BeginSingleTarget(kLargeSlot2, LargeSide(renderWidth), LargeSide(renderHeight));
  return &targets[kLargeSlot2];
}

void VREngine2::ResolveLargeTarget2() { ResolveSingleTarget(kLargeSlot2); }

RenderTargetSlot* VREngine2::BeginFullTarget() {
  BeginSingleTarget(kFullSlot, static_cast<int>(renderWidth), static_cast<int>(renderHeight));
  return &targets[kFullSlot];
}

void VREngine2::ResolveFullTarget() { ResolveSingleTarget(kFullSlot); }

RenderTargetSlot* VREngine2::BeginQuarterTarget() {
  BeginSingleTarget(kQuarterSlot, QuarterSide(renderWidth), QuarterSide(renderHeight));
  return &targets[kQuarterSlot];
}

void VREngine2::ResolveQuarterTarget() { ResolveSingleTarget(kQuarterSlot); }

void VREngine2::ClearMultisample() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glEnable(GL_MULTISAMPLE);
}

void VREngine2::DrawCompanionQuad() {
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, targets[kEyeSlotLeft].framebuffer.SpareTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glColor3f(1.0f, 1.0f, 1.0f);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  DrawFullscreenQuad();
  glPopMatrix();
  glUseProgram(0);
}
