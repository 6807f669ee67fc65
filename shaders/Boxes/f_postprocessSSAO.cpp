#version 330 compatibility
// The boxes scene's post pass: screen-space ambient occlusion from the eye target's depth
// ("TextureDepth", eight neighbours on a ring), the cubes' glow ("Texture2") and the quarter-size
// blur ("TextureBlur") added as a bloom, displaced by the camera's move ("ScreenDiff"), and a
// vignette breathing with "ttime".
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
    vec2 texel = 1.0 / vec2(textureSize(Texture1, 0));
    float centre = textureLod(TextureDepth, vUV, 0.0).r;
    float occluded = 0.0;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.785398 + 0.2;
        float d = textureLod(TextureDepth, vUV + vec2(cos(a), sin(a)) * texel * (4.0 + float(k & 1) * 5.0), 0.0).r;
        float gap = centre - d;
        occluded += smoothstep(0.0, 0.0004, gap) * (1.0 - smoothstep(0.002, 0.03, gap));
    }
    vec3 colour = textureLod(Texture1, vUV, 0.0).rgb * (1.0 - 0.55 * occluded / 8.0);
    colour += textureLod(Texture2, vUV, 0.0).rgb * 0.4;
    colour += textureLod(TextureBlur, Inside(vUV - ScreenDiff.xy * 0.005, vec2(textureSize(TextureBlur, 0))), 0.0).rgb * 0.35;
    vec2 fromCentre = vUV - 0.5;
    gl_FragColor = vec4(colour * (1.0 - (0.3 + 0.04 * sin(ttime * 0.7)) * dot(fromCentre, fromCentre) * 2.0), 1.0);
}
