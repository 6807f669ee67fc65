#version 330 compatibility
// Edges of the eye picture: where depth or colour changes sharply between neighbours, drawn dark on
// the picture itself.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;

in vec2 vUV;

// p moved inside the texel centres of a texture of the given size: the resolved colour textures
// repeat (the depth texture is clamped), and a read one texel past an edge would bring in the
// opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

void main() {
    vec2 size = vec2(textureSize(Texture1, 0));
    vec2 texel = 1.0 / size;
    float d = textureLod(TextureDepth, vUV, 0.0).r;
    float dx = textureLod(TextureDepth, vUV + vec2(texel.x, 0.0), 0.0).r - d;
    float dy = textureLod(TextureDepth, vUV + vec2(0.0, texel.y), 0.0).r - d;
    vec3 c = textureLod(Texture1, vUV, 0.0).rgb;
    vec3 cx = textureLod(Texture1, Inside(vUV + vec2(texel.x, 0.0), size), 0.0).rgb;
    float edge = clamp(abs(dx) * 200.0 + abs(dy) * 200.0 + length(cx - c) * 2.0, 0.0, 1.0);
    gl_FragData[0] = vec4(c * (1.0 - 0.8 * edge), 1.0);
}
