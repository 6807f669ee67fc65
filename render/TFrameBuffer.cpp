/*
 * Pairs a multisample framebuffer for drawing with a texture-backed one for sampling. Creation
 * builds both at one size and stores that size for later resolves. A frame then binds the draw
 * buffers, draws, and resolves into whichever textures are attached at that time. Swapping an
 * attachment therefore redirects both post passes and later resolves.
 */
#include "render/TFrameBuffer.h"

#include <algorithm>

#include "render/MultisampleTarget.h"

namespace {

// Relies on the attachment constants being consecutive; index 5 becomes 2 and index -1 becomes 0.
GLenum ColourAttachment(int index) { return GL_COLOR_ATTACHMENT0 + std::clamp(index, 0, 2); }

}  // namespace

GLenum TFrameBuffer::Create(int width, int height, int samples) {
  return CreateVariant(width, height, samples, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
}

GLenum TFrameBuffer::CreateFloat(int width, int height, int samples) {
  return CreateVariant(width, height, samples, GL_RGBA32F, GL_RGBA32F, GL_FLOAT);
}

GLenum TFrameBuffer::CreateVariant(int width, int height, int samples, GLenum colourStorage,
                                   GLint textureFormat, GLenum textureType) {
  Width = width;
  Height = height;
  oxu::CreateMultisampleStorage(width, height, samples, colourStorage, ColorRenderbuffers,
                                &DepthRenderbuffer, &MultisampleFramebuffer);

  glGenFramebuffers(1, &ResolveFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFramebuffer);

  glGenTextures(1, &DepthTexture);
  glBindTexture(GL_TEXTURE_2D, DepthTexture);
  // Matches the format of the multisample depth renderbuffer, since a depth blit requires equal
  // formats on both sides.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, width, height, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a sampled depth d read as (d, d, d, 1) in shaders.
  glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);

  GLuint* const colourTextures[4] = {&SpareTexture, &ColorTextures[0], &ColorTextures[1],
                                     &ColorTextures[2]};
  for (GLuint* texture : colourTextures) {
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    // The default minifying filter expects mipmaps; with only level 0 defined, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, textureFormat, width, height, 0, GL_RGBA, textureType, nullptr);
  }
  return AttachTextures();
}

GLenum TFrameBuffer::AttachTextures() {
  // The statuses returned here can be dropped, because the depth attach at the end checks the
  // whole framebuffer again.
  for (int i = 0; i < 3; ++i) AttachColorTexture(i, ColorTextures[i]);
  return AttachDepthTexture(DepthTexture);
}

// Displaces ColorTextures[0], so AttachTextures must run before the next Resolve if that texture
// is to receive attachment 0.
GLenum TFrameBuffer::AttachSpareTexture() { return AttachColorTexture(0, SpareTexture); }

GLenum TFrameBuffer::AttachColorTexture(int index, GLuint texture) {
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, ColourAttachment(index), GL_TEXTURE_2D, texture, 0);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

GLenum TFrameBuffer::AttachDepthTexture(GLuint texture) {
  glBindFramebuffer(GL_FRAMEBUFFER, ResolveFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void TFrameBuffer::BindDrawBuffers(int n) {
  oxu::BindMultisampleDrawBuffers(MultisampleFramebuffer, n);
}

void TFrameBuffer::Resolve(int n, bool depth) {
  // Uses the size stored at creation for source and target alike, so a texture attached from
  // outside should cover that size.
  oxu::ResolveMultisample(MultisampleFramebuffer, ResolveFramebuffer, Width, Height, n, depth);
}

void TFrameBuffer::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void TFrameBuffer::Delete() {
  oxu::DeleteMultisampleStorage(ColorRenderbuffers, &DepthRenderbuffer, &MultisampleFramebuffer);
}
