#version 430 compatibility
// The three outputs of the eye target: 0 the point's colour, 1 no glow, 2 its eye distance (red, 0..1
// over 64 units).
flat in vec3 vColour;
flat in float vDepth;

void main() {
    gl_FragData[0] = vec4(vColour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(clamp(vDepth / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
