#version 330 compatibility
// A mesh at night: the colour lit softly from above by the moon, then faded towards the night's dark
// blue with distance, so far animals read as shapes against the horizon. Writes the eye
// target's three outputs (colour, no glow, eye distance).
in vec3 vNormal;
in vec3 vColour;
in float vDistance;

void main() {
    vec3 n = normalize(vNormal);
    float sky = n.y * 0.5 + 0.5;
    vec3 colour = vColour * (0.25 + 0.45 * sky);
    float mist = 1.0 - exp(-max(vDistance - 4.0, 0.0) * 0.06);
    colour = mix(colour, vec3(0.03, 0.03, 0.05), mist);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
