// Immediate-mode aids for inspecting a scene: a fogged ground grid, a wire box and an arrow.
//
// They draw with whatever program and matrices are in effect; DrawFogGrid and DrawWireBox set their own
// colours, DrawArrow uses the current one. Points are row-major-family TVec3. Render thread only.
#pragma once

#include "math/TVec3.h"

// Ground quads, grid lines spacing apart (k from -10 n to 10 n) and grid points under linear fog
// (end 40 * spacing), translated to (x, y, z). Leaves: depth test, line smoothing and face culling
// enabled, polygon smoothing disabled, blending and fog disabled, blend function (GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA), depth writes on, line width 1, the fog parameters set, the modelview matrix
// as it was.
void DrawFogGrid(float x, float y, float z, float spacing, int n);

// The twelve edges of the axis-aligned box between corners a and b in colour (0.1, 0.1, 0.1), blended
// with the current blend function. Leaves blending disabled and line width 1.
void DrawWireBox(const TVec3& a, const TVec3& b);

// A line from `from` to `to` with a two-line head at `to` that reaches back a tenth of the shaft and
// spreads 2.5 percent of its length to each side. Draws nothing when the two points coincide; a shaft
// parallel to (0, 1, 1) spreads its head along x instead.
void DrawArrow(const TVec3& from, const TVec3& to);
