#version 330 compatibility
// A screen-space pass over the eye picture ("Texture1") and its depth ("Texture1Depth"): the far
// parts fade toward a haze that moves with "time".
uniform sampler2D Texture1;
uniform sampler2D Texture1Depth;
uniform float time;
in vec2 vUV;

void main() {
    vec2 uv = vUV;
    vec3 colour = texture(Texture1, uv).rgb;
    float depth = texture(Texture1Depth, uv).r;
    vec3 haze = vec3(0.5, 0.6, 0.7) * (0.9 + 0.1 * sin(time));
    gl_FragColor = vec4(mix(colour, haze, smoothstep(0.95, 1.0, depth) * 0.5), 1.0);
}
