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
//     `radius`;
//   - the fourth position value (the group number) becomes the texel's colour packed as one whole
//     number 0 to 2047 (PackOtherColour), so a program reads a set's point and colour in one fetch.
// Without (no mesh, or a mesh that gave no sample): every texel becomes a point of a sphere of that
// radius, grey-blue, drawn from the source's own generator.
// A source without arrays is left alone.
void FitSourceTexels(TextureObject& source, bool loaded, float radius);

// A colour (each channel clamped to 0..1) as hue x 64 + saturation x 16 + value: hue in 32 steps,
// saturation in 4, value in 16. Whole numbers up to 2048 are exact in half precision, which the
// position texture stores. The programs decode it as UnpackOtherColour does.
int PackOtherColour(float r, float g, float b);
void UnpackOtherColour(int code, float* r, float* g, float* b);

}  // namespace oxu
