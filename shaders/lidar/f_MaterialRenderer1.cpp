#version 330 compatibility
// One scanned point: its colour in output 0, a share of it as glow in output 1.
in vec3 vColour;

void main() {
    gl_FragData[0] = vec4(vColour, 1.0);
    gl_FragData[1] = vec4(vColour * 0.5, 1.0);
    gl_FragData[2] = vec4(0.0);
}
