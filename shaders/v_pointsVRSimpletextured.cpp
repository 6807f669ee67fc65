#version 330 compatibility
// Textured points and quads: "MVP" the camera's projection-view, "Local" the row-major model matrix.
uniform mat4 MVP;
uniform mat4 Local;

out vec2 vUV;
out vec4 vColour;

void main() {
    gl_Position = MVP * (gl_Vertex * Local);
    vUV = gl_MultiTexCoord0.xy;
    vColour = gl_Color;
}
