#version 330 compatibility
// Textured sprites of the smoke cloud: corners in model space, "Local" the row-major model matrix
// (arrives transposed), "MVP" the camera's projection-view; "MV" the view, fading sprites close to it.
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
