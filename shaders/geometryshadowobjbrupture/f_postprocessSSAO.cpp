#version 330 compatibility
// The final picture: the lined picture ("Texture1") with its quarter-size blur ("TextureBlur") added
// as a soft glow that breathes with the clock.
uniform sampler2D Texture1;
uniform sampler2D TextureBlur;
uniform float ttime;

in vec2 vUV;

// p moved inside the texel centres of a texture of the given size: the resolved scene textures and
// the quarter-size blur repeat, and a linear read less than half a texel from an edge would blend in
// the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

void main() {
    vec3 sharp = textureLod(Texture1, vUV, 0.0).rgb;
    vec3 glow = textureLod(TextureBlur, Inside(vUV, vec2(textureSize(TextureBlur, 0))), 0.0).rgb;
    float breathe = 0.25 + 0.1 * sin(ttime);
    gl_FragData[0] = vec4(sharp * (1.0 - breathe) + glow * breathe, 1.0);
}
