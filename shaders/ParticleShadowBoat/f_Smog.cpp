#version 330 compatibility
// One smog slice of the night sea: the slice colour with its alpha, shaped by drifting value noise
// and faded towards the slice's edge, blended over what lies behind (source alpha). Forty slices
// build a thin red haze; the scene writes only the colour output while it draws them.
uniform float ttime;
in vec4 vColour;
in vec2 vTexCoord;
in vec2 vSlice;

// A hash without trigonometry (cheaper on the software rasteriser).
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
    // One octave of noise: forty slices over most of the screen make this the frame's costliest
    // fragment program after the points.
    float haze = Noise(vTexCoord * 4.0 + vec2(ttime * 0.05, 0.0));
    vec2 fromCentre = (vSlice - 0.5) * 2.0;
    float edge = clamp(1.0 - dot(fromCentre * fromCentre, fromCentre * fromCentre), 0.0, 1.0);
    gl_FragData[0] = vec4(vColour.rgb * (0.5 + haze), vColour.a * edge * (0.05 + 0.35 * haze * haze));
}
