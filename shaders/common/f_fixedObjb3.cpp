#version 330 compatibility
// A dark mesh in a pale mist: the colour darkened and lit softly from above, then mixed towards the
// grey of the background with distance, so far animals read as shapes in the haze. Writes the eye
// target's three outputs (colour, no glow, eye distance).
in vec3 vNormal;
in vec3 vColour;
in float vDistance;

void main() {
    vec3 n = normalize(vNormal);
    float sky = n.y * 0.5 + 0.5;
    vec3 colour = vColour * (0.15 + 0.25 * sky);
    float mist = 1.0 - exp(-max(vDistance - 4.0, 0.0) * 0.06);
    colour = mix(colour, vec3(0.8), mist);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
