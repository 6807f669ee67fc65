#version 430 compatibility
// Writes the three colour outputs of the eye target: 0 the particle's colour, 1 its glow (what the post
// pass blooms), 2 its eye distance (red, scaled to 0..1 over 64 units) and glow amount (green).
// Each point is shaded darker from its centre to its rim, so that large near particles read as beads.
flat in vec4 vColour;  // rgb colour, a glow
flat in float vDepth;  // eye distance
flat in vec3 vCentre;  // the point's centre in window pixels, and 2 / its size in pixels

void main() {
    vec2 fromCentre = (gl_FragCoord.xy - vCentre.xy) * vCentre.z;
    float r2 = dot(fromCentre, fromCentre);
    vec3 colour = vColour.rgb * (1.1 - 0.5 * min(r2, 1.0));
    float glow = clamp(vColour.a, 0.0, 4.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * glow * 0.5, 1.0);
    gl_FragData[2] = vec4(clamp(vDepth / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
