#version 330 compatibility
// Town quarter's haze slices: a soft blue veil, thinner at the slice's edges and drifting with "ttime".
in vec2 vUV;
in float vHeight;
uniform float ttime;
layout(location = 0) out vec4 Colour;

void main() {
    vec2 d = vUV - vec2(0.5);
    float edge = 1.0 - smoothstep(0.2, 0.5, length(d));
    float drift = 0.5 + 0.5 * sin(vUV.x * 9.0 + ttime * 0.3) * sin(vUV.y * 7.0 - ttime * 0.2);
    Colour = vec4(vec3(0.45, 0.52, 0.62) * edge * drift * 0.25, 1.0);
}
