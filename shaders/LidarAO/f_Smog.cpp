#version 330 compatibility
// One red smog slice (blended source alpha, one minus source alpha): the slice colour in wisps of
// value noise over the town, drifting slowly with "ttime", thinner for the higher slices and gone
// beyond the town's edge. The glow output gets a little of the colour, so the post pass's bloom
// softens the haze; the distance output is left as it is (alpha 0 there).
uniform float ttime;
in vec4 vColour;
in vec2 vGround;
in float vSlice;

// An integer hash: cheaper than the sine of a large number on every lane.
float Hash(vec2 p) {
    uvec2 q = uvec2(ivec2(p) + 32768);
    uint h = q.x * 0x27d4eb2du ^ (q.y * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return float(h & 0xFFFFu) / 65535.0;
}

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec2 p = vGround * 90.0 + vec2(vSlice * 1.7, ttime * 0.08);
    float wisps = Noise(p);
    float height = vSlice / 40.0;
    float town = 1.0 - smoothstep(0.05, 0.068, max(abs(vGround.x), abs(vGround.y)));
    float alpha = vColour.a * wisps * wisps * 1.3 * (1.0 - height * 0.8) * town;
    gl_FragData[0] = vec4(vColour.rgb, alpha);
    gl_FragData[1] = vec4(vColour.rgb * 0.3, alpha);
    gl_FragData[2] = vec4(0.0);
}
