#version 330 compatibility
// A screen-space ripple over the eye picture ("Texture1"), centred on the pointer.
uniform sampler2D Texture1;
uniform float time;
uniform vec3 resolution;
uniform vec3 mouse;

in vec2 vUV;

void main() {
    vec2 centre = vec2(0.5) + 0.5 * mouse.xy;
    float r = length((vUV - centre) * vec2(resolution.x / max(resolution.y, 1.0), 1.0));
    vec2 shift = 0.004 * sin(40.0 * r - 4.0 * time) * normalize(vUV - centre + 1e-5);
    gl_FragData[0] = vec4(textureLod(Texture1, vUV + shift, 0.0).rgb, 1.0);
}
