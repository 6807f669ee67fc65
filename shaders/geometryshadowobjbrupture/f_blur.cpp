#version 330 compatibility
// A wide soft blur of the eye picture ("Texture1"), written into the quarter-size target.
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
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int y = -3; y <= 3; ++y) {
        for (int x = -3; x <= 3; ++x) {
            float w = exp(-float(x * x + y * y) / 8.0);
            sum += textureLod(Texture1, Inside(vUV + vec2(x, y) * texel * 3.0, size), 0.0).rgb * w;
            weight += w;
        }
    }
    gl_FragData[0] = vec4(sum / weight, 1.0);
}
