#version 430 compatibility
// Writes the three colour outputs of the eye target: 0 the particle's colour, 1 its glow (what the post
// pass blooms), 2 its eye distance (red, scaled to 0..1 over 64 units) and glow amount (green).
in vec4 vColour;
in float vDepth;

void main() {
    vec3 colour = vColour.rgb;
    float glow = clamp(vColour.a, 0.0, 4.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * glow * 0.5, 1.0);
    gl_FragData[2] = vec4(clamp(vDepth / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
