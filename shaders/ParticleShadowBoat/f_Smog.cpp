#version 330 compatibility
// One smog slice of the night sea: the slice colour with its alpha, shaped by two drifting crossed
// waves and faded towards the slice's edge, blended over what lies behind (source alpha). Forty
// slices build a thin red haze. The glow and distance outputs are left as they are (alpha 0 there).
uniform float ttime;
in vec4 vColour;
in vec2 vTexCoord;
in vec2 vSlice;

void main() {
    // Two crossed waves rather than noise: forty slices over most of the screen make this the
    // frame's costliest fragment program after the points, and the stack blurs any finer grain.
    vec2 p = vTexCoord * 4.0;
    float haze = 0.5 + 0.5 * sin(p.x * 3.1 + sin(p.y * 1.7) + ttime * 0.2) * sin(p.y * 2.3 - ttime * 0.13);
    vec2 fromCentre = (vSlice - 0.5) * 2.0;
    float edge = clamp(1.0 - dot(fromCentre * fromCentre, fromCentre * fromCentre), 0.0, 1.0);
    gl_FragData[0] = vec4(vColour.rgb * (0.5 + haze), vColour.a * edge * (0.05 + 0.35 * haze * haze));
    gl_FragData[1] = vec4(0.0);
    gl_FragData[2] = vec4(0.0);
}
