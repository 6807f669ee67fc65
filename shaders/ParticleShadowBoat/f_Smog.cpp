#version 330 compatibility
// One smog slice of the night sea: the slice colour with its alpha, shaped by two octaves of drifting
// value noise and faded towards the slice's edge, blended over what lies behind (source alpha). Forty
// slices build a thin red haze; the scene writes only the colour output while it draws them.
uniform float ttime;
in vec4 vColour;
in vec2 vTexCoord;
in vec2 vSlice;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec2 p = vTexCoord * 4.0;
    float haze = Noise(p) * 0.65 + Noise(p * 2.3 + ttime * 0.05) * 0.35;
    vec2 fromCentre = (vSlice - 0.5) * 2.0;
    float edge = clamp(1.0 - dot(fromCentre * fromCentre, fromCentre * fromCentre), 0.0, 1.0);
    gl_FragData[0] = vec4(vColour.rgb * (0.5 + haze), vColour.a * edge * (0.05 + 0.35 * haze * haze));
}
