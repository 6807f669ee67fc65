#version 330 compatibility
// The textured frame quad: fixed-function corners placed by the row-major "Local" (vector times
// matrix) and the camera's projection-view "MV" (OpenGL column order). "LocalMV" is a translation
// along z by the clock; its distance slides the pattern slowly along the frame. The texture
// coordinate (0..10 across, 0..2 up) repeats the floral tile along the quad.
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LocalMV;
uniform float ttime;
out vec2 vTexCoord;
out float vAcross;

void main() {
    vec4 world = vec4(gl_Vertex.xyz, 1.0) * Local;
    gl_Position = MV * world;
    float slide = (vec4(0.0, 0.0, 0.0, 1.0) * LocalMV).z * 0.02;
    vTexCoord = gl_MultiTexCoord0.xy + vec2(slide, 0.0);
    vAcross = gl_Vertex.x * 0.5 + 0.5;
}
