// TMultisampleBuffer: the older framebuffer pair without textures of its own: a multisample
// framebuffer with three GL_RGBA8 colour renderbuffers and a GL_DEPTH_COMPONENT32 depth
// renderbuffer, and an empty resolve framebuffer to which the caller attaches its own textures.
// TFrameBuffer supersedes it; nothing in the show creates one.
//
// Threads: render thread only. Bindings left behind are those of the matching TFrameBuffer
// operations.
#pragma once
#include <GL/glew.h>

class TMultisampleBuffer {
 public:
  GLuint ColorRenderbuffers[3] = {};
  GLuint DepthRenderbuffer = 0;
  GLuint MultisampleFramebuffer = 0;
  GLuint ResolveFramebuffer = 0;
  int Width = 0;
  int Height = 0;

  // Makes the renderbuffers and the multisample framebuffer, then the resolve framebuffer, which is
  // left bound to GL_FRAMEBUFFER with nothing attached.
  void Create(int width, int height, int samples);
  // Attach to the resolve framebuffer (left bound); return its completeness status.
  GLenum AttachColorTexture(int index, GLuint texture);
  GLenum AttachDepthTexture(GLuint texture);
  void BindDrawBuffers(int n);
  // The blits of TFrameBuffer::Resolve over the given size instead of the stored one.
  void Resolve(int width, int height, int n, bool depth);
  void Unbind();
  void Delete();
};
