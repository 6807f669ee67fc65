#version 330 compatibility
// Two-sided wrap lighting with a cool rim, writing colour, glow and a depth cue like the particles do.
uniform float ttime;
in vec3 vNormal;
in vec3 vColour;
in vec3 vWorld;

void main() {
    vec3 n = normalize(vNormal);
    vec3 light = normalize(vec3(-0.4, 0.8, 0.45));
    float wrap = abs(dot(n, light)) * 0.7 + 0.3;
    float rim = pow(1.0 - abs(n.z), 3.0);
    vec3 colour = vColour * wrap + vec3(0.2, 0.35, 0.6) * rim;
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * rim, 1.0);
    gl_FragData[2] = vec4(n * 0.5 + 0.5, 1.0);
}
