/*
 * Lets a caller draw with several samples per pixel and then read the picture from ordinary
 * textures it owns. Create comes first, since the other calls use the names it stores; the attach
 * calls give the resolve framebuffer its textures before Resolve targets it.
 */
#include "render/TMultisampleBuffer.h"

#include <algorithm>

#include "render/MultisampleTarget.h"

void TMultisampleBuffer::Create(int width, int height, int samples) {
  Width = width;
  Height = height;
  oxu::CreateMultisampleStorage(width, height, samples, GL_RGBA8, ColorRenderbuffers,
                                &DepthRenderbuffer, &MultisampleFramebuffer);
  glGenFramebuffers(1, &ResolveFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFramebuffer);
}

GLenum TMultisampleBuffer::AttachColorTexture(int index, GLuint texture) {
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFramebuffer);
  // The clamp keeps the attachment within the three colour slots: index 2 gives
  // GL_COLOR_ATTACHMENT2, while 5 also lands there and -1 lands on attachment 0, replacing
  // whatever was attached.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + std::clamp(index, 0, 2),
                         GL_TEXTURE_2D, texture, 0);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

GLenum TMultisampleBuffer::AttachDepthTexture(GLuint texture) {
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void TMultisampleBuffer::BindDrawBuffers(int n) {
  oxu::BindMultisampleDrawBuffers(MultisampleFramebuffer, n);
}

void TMultisampleBuffer::Resolve(int width, int height, int n, bool depth) {
  oxu::ResolveMultisample(MultisampleFramebuffer, ResolveFramebuffer, width, height, n, depth);
}

void TMultisampleBuffer::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void TMultisampleBuffer::Delete() {
  oxu::DeleteMultisampleStorage(ColorRenderbuffers, &DepthRenderbuffer, &MultisampleFramebuffer);
}
