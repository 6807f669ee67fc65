#version 330 compatibility
// Smog sheets: fixed-function geometry (positions and texture coordinates through the matrix stacks)
// drifting slowly with "ttime".
uniform float ttime;
out vec2 vTexCoord;
out float vFade;

void main() {
    vec4 p = gl_Vertex;
    p.x += sin(ttime * 0.05 + p.y * 0.7) * 0.2;
    gl_Position = gl_ModelViewProjectionMatrix * p;
    vTexCoord = gl_MultiTexCoord0.xy;
    vFade = clamp(1.0 - gl_Position.w * 0.02, 0.0, 1.0);
}
