#version 330 compatibility
// One scanned point: its colour in output 0, its sweep glow in output 1 and its distance (0..1 over
// 100 units) in output 2.
flat in vec3 vColour;
flat in float vGlow;
flat in float vDistance;

void main() {
    gl_FragData[0] = vec4(vColour, 1.0);
    gl_FragData[1] = vec4(vColour * vGlow, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 100.0, 0.0, 1.0), vGlow, 0.0, 1.0);
}
