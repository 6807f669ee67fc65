#version 330 compatibility
// The lines scenes' post pass: the eye picture ("Texture1") with the quarter-size blur
// ("TextureBlur") added as a glow, shifted by "ScreenDiff" (the camera's move since the last frame),
// a slowly breathing vignette ("ttime") and a touch of grain.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D TextureDepth;
uniform sampler2D TextureBlur;
uniform float ttime;
uniform vec3 ScreenDiff;

in vec2 vUV;

// p moved inside the texel centres of a texture of the given size: the resolved scene textures and
// the quarter-size blur repeat, and a linear read less than half a texel from an edge would blend in
// the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

void main() {
    vec3 colour = textureLod(Texture1, vUV, 0.0).rgb;
    vec3 glow = textureLod(TextureBlur, Inside(vUV - ScreenDiff.xy * 0.01, vec2(textureSize(TextureBlur, 0))), 0.0).rgb;
    colour += glow * 0.6;
    vec2 fromCentre = vUV - 0.5;
    float vignette = 1.0 - (0.4 + 0.05 * sin(ttime * 0.5)) * dot(fromCentre, fromCentre) * 2.0;
    float grain = fract(sin(dot(vUV * 937.0 + ttime, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    gl_FragColor = vec4(colour * vignette + grain * 0.01, 1.0);
}
