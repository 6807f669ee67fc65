#version 430 compatibility
// The three outputs of the eye target: 0 the particle's colour, 1 its glow (what the post pass
// blooms), 2 its eye distance (red, 0..1 over 64 units) and glow amount (green). A point is one
// colour across; its size is the vertex program's, in pixels, whatever the size of the target.
flat in vec4 vColour;
flat in float vDepth;

void main() {
    float glow = clamp(vColour.a, 0.0, 4.0);
    gl_FragData[0] = vec4(vColour.rgb, 1.0);
    gl_FragData[1] = vec4(vColour.rgb * glow * 0.5, 1.0);
    gl_FragData[2] = vec4(clamp(vDepth / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
