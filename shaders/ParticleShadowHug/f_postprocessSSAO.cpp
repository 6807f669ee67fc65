#version 330 compatibility
// The eye target with a slow vignette.
uniform sampler2D Texture1;
uniform float ttime;
in vec2 vUV;
void main() {
    vec3 c = texture(Texture1, vUV).rgb;
    float v = 1.0 - 0.4 * dot(vUV - 0.5, vUV - 0.5) * (1.0 + 0.1 * sin(ttime));
    gl_FragColor = vec4(c * v, 1.0);
}
