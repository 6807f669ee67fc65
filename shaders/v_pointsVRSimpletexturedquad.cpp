#version 330 compatibility
// Textured billboards: the smoke cloud's sprites and the pier scenes' moon (W47/ and lines/ load this
// file through links). Corners in model space, "Local" the row-major model matrix (arrives
// transposed), "MVP" the camera's projection-view; "MV" the view, fading sprites within a quarter
// unit of its eye.
uniform mat4 MVP;
uniform mat4 MV;
uniform mat4 Local;

out vec2 vUV;
out vec4 vColour;
out float vFade;

void main() {
    vec4 world = gl_Vertex * Local;
    gl_Position = MVP * world;
    vUV = gl_MultiTexCoord0.xy;
    vColour = gl_Color;
    vFade = clamp(-(MV * world).z * 4.0, 0.0, 1.0);
}
