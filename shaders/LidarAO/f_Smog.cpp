#version 330 compatibility
// One red smog slice (blended source alpha, one minus source alpha): the slice colour in wisps of
// value noise over the town, drifting slowly with "ttime", thinner for the higher slices and gone
// beyond the town's edge. Outputs 1 and 2 carry a little of the colour as glow and no distance.
uniform float ttime;
in vec4 vColour;
in vec2 vGround;
in float vSlice;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec2 p = vGround * 90.0 + vec2(vSlice * 1.7, ttime * 0.08);
    float wisps = Noise(p) * 0.6 + Noise(p * 2.7 - ttime * 0.05) * 0.4;
    float height = vSlice / 40.0;
    float town = 1.0 - smoothstep(0.05, 0.07, max(abs(vGround.x), abs(vGround.y)));
    float alpha = vColour.a * wisps * wisps * (1.0 - height * 0.8) * town;
    gl_FragData[0] = vec4(vColour.rgb, alpha);
    gl_FragData[1] = vec4(vColour.rgb * 0.3, alpha);
    gl_FragData[2] = vec4(0.0, 0.0, 0.0, 0.0);
}
