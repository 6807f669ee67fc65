/*
 * Holds the multisample side of an off-screen target in free functions that keep no state: the
 * caller stores the GL names and passes them back. The expected order is to create the storage,
 * bind the draw buffers, draw, resolve into a second framebuffer and finally delete. One table of
 * three attachment points keeps drawing and resolving on the slots that creation filled.
 */
#include "render/MultisampleTarget.h"

#include <algorithm>

namespace oxu {

namespace {

constexpr GLenum kColourAttachments[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                          GL_COLOR_ATTACHMENT2};

void MakeRenderbuffer(GLuint* name, int samples, GLenum storage, int width, int height) {
  glGenRenderbuffers(1, name);
  glBindRenderbuffer(GL_RENDERBUFFER, *name);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, storage, width, height);
}

}  // namespace

void CreateMultisampleStorage(int width, int height, int samples, GLenum colourStorage,
                              GLuint colour[3], GLuint* depth, GLuint* framebuffer) {
  for (int i = 0; i < 3; ++i) MakeRenderbuffer(&colour[i], samples, colourStorage, width, height);
  // Takes the same sample count as the colour buffers, because a framebuffer with mixed
  // renderbuffer sample counts is incomplete.
  MakeRenderbuffer(depth, samples, GL_DEPTH_COMPONENT32, width, height);
  glGenFramebuffers(1, framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
  for (int i = 0; i < 3; ++i) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, kColourAttachments[i], GL_RENDERBUFFER, colour[i]);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
}

void BindMultisampleDrawBuffers(GLuint framebuffer, int n) {
  n = std::clamp(n, 1, 3);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glDrawBuffers(n, kColourAttachments);
}

void ResolveMultisample(GLuint source, GLuint target, int width, int height, int n, bool depth) {
  n = std::clamp(n, 1, 3);
  // A blit copies from the single selected read buffer, so each attachment needs its own pass with
  // both sides selected. With n = 2, attachment 1 stays selected on both framebuffers afterwards.
  for (int i = 0; i < n; ++i) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glReadBuffer(kColourAttachments[i]);
    glDrawBuffer(kColourAttachments[i]);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      i == 0 ? GL_LINEAR : GL_NEAREST);
  }
  if (depth) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // GL accepts only nearest filtering when a blit includes depth.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
}

void DeleteMultisampleStorage(GLuint colour[3], GLuint* depth, GLuint* framebuffer) {
  // GL skips names that are zero, so storage that was never created is ignored here.
  glDeleteRenderbuffers(3, colour);
  glDeleteRenderbuffers(1, depth);
  glDeleteFramebuffers(1, framebuffer);
}

}  // namespace oxu
