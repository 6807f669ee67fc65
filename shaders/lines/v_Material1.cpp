#version 330 compatibility
// Points and lines of the lines scenes: "Local" the row-major model matrix (arrives transposed, so it
// is applied as vertex * Local), "MV" the camera's projection-view; the fixed-function colour passes.
uniform mat4 MV;
uniform mat4 Local;

out vec4 vColour;
out float vDistance;

void main() {
    vec4 world = gl_Vertex * Local;
    gl_Position = MV * world;
    vColour = gl_Color;
    vDistance = gl_Position.w;
}
