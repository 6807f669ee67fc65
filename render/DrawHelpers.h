// Drawing and numeric helpers shared by the scenes, the render loop and the tools.
//
// The drawing functions work in immediate mode on the fixed-function matrix stacks of the one
// compatibility context that also runs the shader programs; they belong to the render thread. The
// numeric functions (RotateVectorByAngles, EaseCurve, SoftGamma, RandomUnit, Square) make no GL call
// and run on any thread.
//
// Matrices read back from the GL stacks are 16 floats in OpenGL's column order; they are stored into
// the row-major TMat4 element for element (element k of the read-back array is element k of the TMat4),
// so such a TMat4 holds the transpose of what its row-major reading says. See ComputeLightMatrix.
#pragma once

#include "math/TMat4.h"
#include "math/TVec3.h"
#include "math/TVector.h"

// Draws a quad over the whole viewport: corners (-1, -1) to (1, 1) at z 0 with texture coordinates
// (0, 0) to (1, 1), t = 0 at the bottom. Loads the identity into the projection matrix, the texture
// matrix of the active unit and the modelview matrix (in that order), enables GL_TEXTURE_2D and disables
// face culling and depth testing. Leaves: all three matrices identity, matrix mode GL_MODELVIEW,
// texturing on, depth test and culling off. The bound program, textures and blend state are used as
// they are. Render thread only.
void DrawFullscreenQuad();

// The light's view matrix times m. Pushes the stack of the current matrix mode, loads the identity into
// the projection, texture and modelview matrices, applies the look-at of eye, target and up to the
// modelview matrix, reads it back into V (column order) and stores V * m (TMat4 product on the stored
// arrays) in *out: read in OpenGL's column order, *out is m times the view, so passing a projection in
// m gives the light's projection-view matrix. Finally makes texture unit 0 active, selects GL_TEXTURE
// and pops. Leaves: projection identity, modelview the look-at view, matrix mode GL_TEXTURE, unit 0
// active. Push and pop balance only when the caller enters in GL_TEXTURE mode with unit 0 active (as
// TShader::SetTexture leaves them); entered in another mode, the push lands on that mode's stack and the
// pop on the texture stack of unit 0. Render thread only.
void ComputeLightMatrix(TMat4* out, const TVector& eye, const TVector& target, const TVector& up,
                        TMat4 m);

// The perspective (fovy degrees, aspect, near 0.1, far 50) times the look-at view of eye, target and up,
// built on the texture matrix of unit 0 as scratch space and read back into out (16 floats in OpenGL's
// column order). Pushes the stack of the caller's matrix mode first and pops the texture stack of unit 0
// last, so the scratch matrix is restored when the caller entered in GL_TEXTURE mode with unit 0
// active. Leaves matrix mode GL_TEXTURE and unit 0 active. Render thread only.
void ComputeLightProjection(float out[16], const TVector& eye, const TVector& target, const TVector& up,
                            float fovy, float aspect);

// 41 lines along z and 41 along x, one unit apart, on the plane y = 0 (the centre pair brighter).
// Leaves: blend function (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), blending off, fog off, line width 1,
// the current colour at the last line's colour. Render thread only.
void DrawGroundGrid();

// A quad in the plane through centre parallel to x and y: corner k (0 to 3) at
// centre + size * (-cos(angle + k pi/2), sin(angle + k pi/2), 0), texture coordinates (0, 0), (1, 0),
// (1, 1), (0, 1). angle in radians. The second argument is not read. Render thread only.
void DrawBillboard(const TVec3& centre, const void* unused, float angle, float size);

// A cube from -s to s whose six faces read a 4 x 3 cross layout of one texture (middle band: x = -s,
// y = s, x = s, y = -s from left to right; z = -s below and z = s above the second square). Render
// thread only.
void DrawSkyboxCube(float s);

// v := the rotation Rx(a) Ry(b) Rz(c) (radians) applied to v. Any thread.
void RotateVectorByAngles(TVector& v, const float& a, const float& b, const float& c);

// (1 - ((cos(pi x) + 1) / 2)^((p - 1) / 2 + 1))^p with x = t clamped to [0, 1]; single precision.
// EaseCurve(0, 3) = 0, EaseCurve(0.5, 3) = 0.421875, EaseCurve(1, 3) = 1. Any thread.
float EaseCurve(const float& t, float p);

// A soft gamma: 0 at 0, about 0.4523 at 1, 1.6 at 2, the identity from 10/3 on; negatives give 0.
// Any thread.
double SoftGamma(const double& x);

// oxu::NextRandom() / 32767 in [0, 1], from the calling thread's generator (so it shares that state
// with every other user on the thread). Any thread.
float RandomUnit();

// x * x. Any thread.
float Square(const float& x);
