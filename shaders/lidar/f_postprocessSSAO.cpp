#version 330 compatibility
// The lidar picture: the points ("Texture1") with the quarter-size blur ("TextureBlur", also bound as
// "Texture2") added as a glow, a faint scan line sweeping with "ttime", and a vignette.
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
    vec3 points = textureLod(Texture1, vUV, 0.0).rgb;
    vec3 glow = textureLod(TextureBlur, Inside(vUV, vec2(textureSize(TextureBlur, 0))), 0.0).rgb;
    float sweep = exp(-abs(fract(vUV.y - ttime * 0.25) - 0.5) * 40.0) * 0.08;
    vec2 fromCentre = vUV - 0.5;
    float vignette = 1.0 - 0.6 * dot(fromCentre, fromCentre);
    gl_FragColor = vec4((points + glow * 1.5 + vec3(0.0, sweep, sweep * 1.4)) * vignette, 1.0);
}
