#version 330 compatibility
// The shared fixed-function stand-in: transforms like the fixed pipeline (projection x modelview) and
// passes the current colour and the first texture coordinate (through the texture matrix) on.
out vec4 vColor;
out vec2 vTexCoord;

void main() {
    gl_Position = ftransform();
    vColor = gl_Color;
    vTexCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
