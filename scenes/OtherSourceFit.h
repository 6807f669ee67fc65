// Prepares a sampled particle source for the show's compute programs, on the loader thread before the
// upload: the programs place every particle of the grid on its set's texel, so every texel must hold a
// point, and the eight sets must share one scale whatever size their meshes were modelled at.
//
// CPU only (works on the source's CPU arrays); the thread that owns the source may call it.
#pragma once
#include "assets/TextureObject.h"

namespace oxu {

// Radius the show's programs expect a set to fill around the origin.
constexpr float kOtherSourceRadius = 1.45f;

// With `loaded` (the mesh was read and sampled):
//   - the texels no sample reached (those after the ring's position, when the ring did not wrap) get
//     the reached texels again in order, so no particle is left at the origin;
//   - the points are centred on their bounding box and scaled so that its largest half side is
//     `radius` (the group number in the fourth value stays).
// Without (no mesh, or a mesh that gave no sample): every texel becomes a point of a sphere of that
// radius, grey-blue, drawn from the source's own generator.
// A source without arrays is left alone.
void FitSourceTexels(TextureObject& source, bool loaded, float radius);

}  // namespace oxu
