#version 330 compatibility
// Writes the fragment's world position (red, green, blue) and the surface's shade (alpha), which the
// sampler keeps as the point's w. "IsReflection" is 0 in every scan.
uniform float IsReflection;

in vec3 vWorld;
in float vShade;

void main() { gl_FragData[0] = vec4(vWorld, clamp(vShade, 0.0, 1.0) + IsReflection); }
