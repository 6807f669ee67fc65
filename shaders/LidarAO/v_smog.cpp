#version 330 compatibility
// The red smog slices: immediate-mode quads from -1 to 1 on x and z at the slice's height, under
// "MV", the camera's projection times its view (OpenGL column order), and the model matrix "Local".
// The slice's place across the town becomes its noise coordinate; "slice" (0 to 39) lifts the slice's
// pattern so the layers do not repeat one another.
uniform mat4 MV;
uniform mat4 Local;
uniform float ttime;
uniform float slice;
out vec4 vColour;
out vec2 vGround;
out float vSlice;

void main() {
    vec4 p = Local * gl_Vertex;
    gl_Position = MV * p;
    vColour = gl_Color;
    vGround = p.xz;
    vSlice = slice;
}
