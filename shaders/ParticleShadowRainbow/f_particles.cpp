#version 430 compatibility
// The three outputs of the eye target: 0 the particle's colour, 1 its glow (what the post pass
// blooms), 2 its eye distance (red, 0..1 over 64 units) and glow amount (green). Each point is shaded
// darker from its centre to its rim, so near particles read as beads rather than squares.
flat in vec4 vColour;
flat in float vDepth;
flat in vec3 vCentre;

void main() {
    vec2 fromCentre = (gl_FragCoord.xy - vCentre.xy) * vCentre.z;
    float r2 = dot(fromCentre, fromCentre);
    vec3 colour = vColour.rgb * (1.1 - 0.55 * min(r2, 1.0));
    float glow = clamp(vColour.a, 0.0, 4.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * glow * 0.5, 1.0);
    gl_FragData[2] = vec4(clamp(vDepth / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
