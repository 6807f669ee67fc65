#version 330 compatibility
// Additive points of the fixed-function colour; output 1 carries a glow for the blur, output 2 the
// eye distance.
in vec4 vColour;
in float vDistance;

void main() {
    vec3 colour = vColour.rgb;
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.5, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
