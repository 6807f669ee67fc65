#version 330 compatibility
// Untextured fixed-function stand-in: the interpolated colour.
in vec4 vColor;
in vec2 vTexCoord;

void main() {
    gl_FragColor = vColor;
}
