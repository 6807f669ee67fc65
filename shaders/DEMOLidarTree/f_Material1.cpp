#version 330 compatibility
// Lidar scan program and the walkers' figure program, fragment stage.
// With "IsBlack" 0 (the scan): every covered fragment writes the surface's world position into
// colour attachment 0 (red, green, blue) and, in alpha, a return strength from 0.5 (a wall) to 1 (a
// floor or roof), taken from the facet's slope, so the scanned points can be shaded by it. Attachment
// 1 gets the same. Pixels no surface covers keep the clear value (0, 0, 0, 0), which the sampler
// treats as empty.
// With "IsBlack" 1 (the walkers in the eye target): a black figure with a faint cold rim where the
// surface turns away from the camera, no glow, and its distance in attachment 2.
// "IsReflection" belongs to the scenes' shared uniform set and changes nothing.
in vec3 vWorld;
uniform int IsBlack;
uniform int IsReflection;
layout(location = 0) out vec4 Position;
layout(location = 1) out vec4 Copy;
layout(location = 2) out vec4 Distance;

void main() {
    vec3 facet = cross(dFdx(vWorld), dFdy(vWorld));
    float area = length(facet);
    if (IsBlack == 1) {
        // The facet normal against the direction to the fragment: grazing facets form the rim.
        vec3 n = area > 0.0 ? facet / area : vec3(0.0, 0.0, 1.0);
        float grazing = 1.0 - abs(n.z);
        vec3 rim = vec3(0.12, 0.16, 0.22) * pow(grazing, 4.0);
        Position = vec4(rim, 1.0);
        Copy = vec4(0.0, 0.0, 0.0, 1.0);
        Distance = vec4(clamp(gl_FragCoord.z, 0.0, 1.0), 0.0, 0.0, 1.0);
        return;
    }
    float strength = area > 0.0 ? 0.5 + 0.5 * abs(facet.y) / area : 1.0;
    Position = vec4(vWorld, strength);
    Copy = Position;
    Distance = Position;
}
