// The multisample half shared by TFrameBuffer and TMultisampleBuffer: three colour renderbuffers and
// a depth renderbuffer in one framebuffer, the choice of draw buffers, and the resolve blits into a
// second framebuffer. Render thread only.
#pragma once
#include <GL/glew.h>

namespace oxu {

// Makes the three colour renderbuffers (colourStorage), the GL_DEPTH_COMPONENT32 depth renderbuffer
// and the framebuffer holding them at colour attachments 0-2 and the depth attachment. Leaves the
// framebuffer bound to GL_FRAMEBUFFER and the depth renderbuffer bound.
void CreateMultisampleStorage(int width, int height, int samples, GLenum colourStorage,
                              GLuint colour[3], GLuint* depth, GLuint* framebuffer);

// Binds framebuffer to GL_FRAMEBUFFER drawing into its first n colour attachments, n clamped to 1-3.
void BindMultisampleDrawBuffers(GLuint framebuffer, int n);

// Blits colour attachments 0 to n - 1 (n clamped to 1-3) and optionally the depth over the rectangle
// (0, 0)-(width, height) from source into target: attachment 0 filtered linearly, the others and
// the depth nearest. Leaves source bound for reading and target for drawing.
void ResolveMultisample(GLuint source, GLuint target, int width, int height, int n, bool depth);

// Deletes the renderbuffers and the framebuffer of CreateMultisampleStorage.
void DeleteMultisampleStorage(GLuint colour[3], GLuint* depth, GLuint* framebuffer);

}  // namespace oxu
