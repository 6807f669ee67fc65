#version 330 compatibility
// Lidar scan program, fragment stage: colour attachment 0 receives the surface's world position in
// red, green and blue and, in alpha, a return strength from 0.5 (a wall) to 1 (a floor or roof),
// taken from the facet's slope, so the scanned points can be shaded by it. Attachment 1 gets the
// same. Pixels no surface covers keep the clear value (0, 0, 0, 0), which the sampler treats as
// empty. "IsBlack" and "IsReflection" belong to the scenes' shared uniform set and change nothing.
in vec3 vWorld;
uniform int IsBlack;
uniform int IsReflection;
layout(location = 0) out vec4 Position;
layout(location = 1) out vec4 Copy;

void main() {
    vec3 facet = cross(dFdx(vWorld), dFdy(vWorld));
    float area = length(facet);
    float strength = area > 0.0 ? 0.5 + 0.5 * abs(facet.y) / area : 1.0;
    Position = vec4(vWorld, strength);
    Copy = Position;
}
