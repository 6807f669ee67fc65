#version 330 compatibility
// A wide soft blur of the eye image ("Texture1") into the quarter-size target: 13 taps on two rings.
uniform sampler2D Texture1;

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
    vec3 sum = textureLod(Texture1, vUV, 0.0).rgb;
    for (int k = 0; k < 12; ++k) {
        float a = float(k) * 0.5235988;
        float r = (k % 2 == 0) ? 4.0 : 9.0;
        sum += textureLod(Texture1, Inside(vUV + vec2(cos(a), sin(a)) * texel * r, size), 0.0).rgb;
    }
    gl_FragColor = vec4(sum / 13.0, 1.0);
}
