#version 330 compatibility
// A sky cube under a camera of the scene's own: "MV" the view and "MP" the projection (OpenGL column
// order), "Local" the cube's turn, row-major and handed over untransposed (vector times matrix).
// Passes the current colour, the first texture coordinate and the cube-space direction.
uniform mat4 MV;
uniform mat4 MP;
uniform mat4 Local;
out vec4 vColor;
out vec2 vTexCoord;
out vec3 vDirection;

void main() {
    vec4 p = vec4(gl_Vertex.xyz, 1.0) * Local;
    gl_Position = MP * (MV * p);
    vColor = gl_Color;
    vTexCoord = gl_MultiTexCoord0.xy;
    vDirection = gl_Vertex.xyz;
}
