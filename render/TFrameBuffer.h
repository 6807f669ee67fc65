// TFrameBuffer: the off-screen render target. A multisample framebuffer with three colour
// renderbuffers and a depth renderbuffer that scenes draw into, and a single-sample resolve
// framebuffer whose attachments are textures, so post-processing programs can sample the resolved
// colour and depth. The spare texture takes a post pass's output (attach it with AttachSpareTexture).
//
// Two variants: Create (8-bit RGBA colour) and CreateFloat (32-bit float RGBA colour); both keep
// depth as 32-bit. samples 0 gives single-sample renderbuffers.
//
// Threads: every operation makes GL calls and runs on the render thread only. The GL objects live
// until Delete (which frees only the renderbuffers and the multisample framebuffer) or process end.
// Each operation says in its comment which bindings it leaves behind.
#pragma once
#include <GL/glew.h>

class TFrameBuffer {
 public:
  GLuint ColorRenderbuffers[3] = {};
  GLuint DepthRenderbuffer = 0;
  GLuint MultisampleFramebuffer = 0;  // colour renderbuffers at attachments 0-2, depth renderbuffer
  GLuint ResolveFramebuffer = 0;      // the textures, attached by the Attach operations
  GLuint SpareTexture = 0;            // colour format; receives a post pass's output
  GLuint ColorTextures[3] = {};       // colour format; resolve targets of attachments 0-2
  GLuint DepthTexture = 0;            // GL_DEPTH_COMPONENT32; resolve target of the depth
  int Width = 0;
  int Height = 0;

  // Builds the 8-bit variant and returns the completeness status of the resolve framebuffer
  // (GL_FRAMEBUFFER_COMPLETE when complete). Never fails or prints otherwise: a sample count or size
  // beyond the driver's limits shows only in the status. Leaves bound: the resolve framebuffer on
  // GL_FRAMEBUFFER, the depth renderbuffer, colour texture 2 on the active unit.
  GLenum Create(int width, int height, int samples);
  // The same with GL_RGBA32F colour, keeping values above 1 and below 0.
  GLenum CreateFloat(int width, int height, int samples);

  // The attach operations bind the resolve framebuffer to GL_FRAMEBUFFER, leave it bound and return
  // its completeness status.
  // Colour textures 0-2 and the depth texture; puts colour texture 0 back after a post pass.
  GLenum AttachTextures();
  // The spare texture as colour attachment 0.
  GLenum AttachSpareTexture();
  // Any texture as colour attachment 0 (index <= 0), 1 (index 1) or 2 (index >= 2).
  GLenum AttachColorTexture(int index, GLuint texture);
  GLenum AttachDepthTexture(GLuint texture);

  // Binds the multisample framebuffer to GL_FRAMEBUFFER drawing into its first n (1-3) colour
  // attachments.
  void BindDrawBuffers(int n);
  // Resolves colour attachments 0 to n - 1 (n clamped to 1-3; attachment 0 with linear filtering,
  // the others nearest) and, when asked, the depth, into the resolve framebuffer's attachments.
  // Leaves the multisample framebuffer bound for reading and the resolve framebuffer for drawing.
  void Resolve(int n, bool depth);
  // Binds framebuffer 0 (the window) to GL_FRAMEBUFFER.
  void Unbind();
  // Deletes the four renderbuffers and the multisample framebuffer; the resolve framebuffer and the
  // five textures stay.
  void Delete();

 private:
  GLenum CreateVariant(int width, int height, int samples, GLenum colourStorage,
                       GLint textureFormat, GLenum textureType);
};
