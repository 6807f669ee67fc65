#version 330 compatibility
// The eye target under a slow vignette whose centre follows the pointer's height ("PosY", about
// -5 at the foot of the screen to 5 at its top).
uniform sampler2D Texture1;
uniform float ttime;
uniform float PosY;
in vec2 vUV;
void main() {
    vec3 c = texture(Texture1, vUV).rgb;
    vec2 centre = vec2(0.5, 0.5 + 0.05 * clamp(PosY, -5.0, 5.0));
    vec2 d = vUV - centre;
    float v = 1.0 - 0.4 * dot(d, d) * (1.0 + 0.1 * sin(ttime));
    gl_FragColor = vec4(c * v, 1.0);
}
