#version 430 compatibility
// The three outputs of the eye target: 0 the particle's colour, 1 its glow, 2 its eye distance (red,
// 0..1 over 64 units) and glow amount (green). Points are round: the corners outside the disc are
// dropped, and the rim is a little darker, like a drop of ink.
flat in vec4 vColour;
flat in float vDepth;
flat in vec3 vCentre;

void main() {
    vec2 fromCentre = (gl_FragCoord.xy - vCentre.xy) * vCentre.z;
    float r2 = dot(fromCentre, fromCentre);
    if (r2 > 1.3) discard;
    vec3 colour = vColour.rgb * (1.05 - 0.25 * min(r2, 1.0));
    float glow = clamp(vColour.a, 0.0, 4.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * glow, 1.0);
    gl_FragData[2] = vec4(clamp(vDepth / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
