#version 330 compatibility
// The town's first post pass over the resolved eye target: a soft occlusion where points crowd in
// front of farther ones (four depth taps), a bloom of the glow output (eight taps on a ring), and a
// warm dusk grade. Its result is what the optical flow reads and what the second pass smears.
//
// Inputs: "Texture1" the scene colour, "Texture2" its glow, "Texture3" distance and glow amount,
// "TextureDepth" the depth buffer, "ttime" the scene time.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;
uniform float ttime;
in vec2 vUV;

// p moved inside the texel centres of a texture of the given size: the resolved scene textures
// repeat, and a linear read less than half a texel from an edge would blend in the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

void main() {
    vec2 size = vec2(textureSize(Texture1, 0));
    vec2 texel = 1.0 / size;
    vec3 colour = texture(Texture1, vUV).rgb;
    float depth = texture(TextureDepth, vUV).r;
    float crowd = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 o = vec2(k == 0 ? 2.0 : (k == 1 ? -2.0 : 0.0), k == 2 ? 2.0 : (k == 3 ? -2.0 : 0.0)) * texel;
        crowd += clamp((depth - texture(TextureDepth, vUV + o).r) * 300.0, 0.0, 1.0);
    }
    colour *= 1.0 - 0.14 * crowd;
    vec3 bloom = texture(Texture2, vUV).rgb;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982;
        bloom += texture(Texture2, Inside(vUV + vec2(cos(a), sin(a)) * texel * 4.0, size)).rgb;
    }
    colour += bloom / 9.0 * 0.9;
    colour = pow(max(colour, 0.0), vec3(0.92, 1.0, 1.1)) * vec3(1.05, 1.0, 0.94);
    gl_FragColor = vec4(colour, 1.0);
}
