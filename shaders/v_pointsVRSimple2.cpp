#version 330 compatibility
// The renderer's overlay program: stroke-text lines placed by "Local" (a row-major matrix handed over
// untransposed, so it is applied from the right of a row vector) and seen through "MV" (a
// view-projection in OpenGL column order: the camera's, or on the headset the eye's view of the
// tracking space, where the controller is).
uniform mat4 MV;
uniform mat4 Local;
uniform float IsPedestal;
out vec4 vColor;

void main() {
    vec4 placed = gl_Vertex * Local;
    gl_Position = MV * placed;
    vColor = gl_Color;
}
