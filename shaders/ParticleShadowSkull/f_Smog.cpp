#version 330 compatibility
// One additive smog slice: the slice colour times its alpha, shaped by two octaves of value noise and
// faded towards the slice's edge. Twenty slices add up to a glowing haze; no glow and no distance are
// added to the other two outputs.
uniform float ttime;
in vec4 vColour;
in vec2 vTexCoord;
in vec2 vSlice;

// A value for each lattice corner from arithmetic alone: the software rasteriser's sine is several
// times dearer, and the slices take eight corner values a pixel.
float Hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
    vec2 p = vTexCoord * 5.0;
    float haze = Noise(p) * 0.65 + Noise(p * 2.3 + ttime * 0.05) * 0.35;
    vec2 fromCentre = (vSlice - 0.5) * 2.0;
    float edge = clamp(1.0 - dot(fromCentre, fromCentre), 0.0, 1.0);
    vec3 colour = vColour.rgb * vColour.a * (0.3 + 1.4 * haze * haze) * edge;
    gl_FragData[0] = vec4(colour, 0.0);
    gl_FragData[1] = vec4(0.0);
    gl_FragData[2] = vec4(0.0);
}
