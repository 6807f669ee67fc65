#version 430 compatibility
// The three outputs of the eye target for one particle: 0 its colour, shaded darker towards the
// rim so near particles read as beads; 1 its glow (what the post pass blooms); 2 its distance (red,
// 0..1 over 0.4 units, the camera's far plane) and glow amount (green).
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
    gl_FragData[2] = vec4(clamp(vDepth / 0.4, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
