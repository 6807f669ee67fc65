#version 330 compatibility
// A screen-space pass over the eye picture ("Texture1"): a soft haze of light around the pointer
// ("mouse": the engine's pointer values, 0 at 500 pixels in and a hundredth a pixel, y upwards), round
// in a window of size "resolution", breathing with "time".
uniform sampler2D Texture1;
uniform float time;
uniform vec3 resolution;
uniform vec3 mouse;
in vec2 vUV;

void main() {
    vec3 colour = texture(Texture1, vUV).rgb;
    vec2 aspect = vec2(resolution.x / max(resolution.y, 1.0), 1.0);
    vec2 d = (vUV - (vec2(0.5) + mouse.xy * 0.1)) * aspect;
    vec3 haze = vec3(0.5, 0.6, 0.7) * (0.9 + 0.1 * sin(time));
    gl_FragColor = vec4(colour + haze * exp(-8.0 * dot(d, d)) * 0.15, 1.0);
}
