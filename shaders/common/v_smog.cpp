#version 330 compatibility
// Smog slices: immediate-mode quads under the scene's camera ("MV", OpenGL column order) and model
// matrix ("Local"), drifting slowly sideways with "ttime". Passes the current colour and the texture
// coordinate across the slice.
uniform mat4 MV;
uniform mat4 Local;
uniform float ttime;
out vec4 vColour;
out vec2 vTexCoord;
out vec2 vSlice;  // 0..1 across the slice

void main() {
    vec4 p = Local * gl_Vertex;
    gl_Position = MV * p;
    vColour = gl_Color;
    vSlice = gl_MultiTexCoord0.xy;
    vTexCoord = gl_MultiTexCoord0.xy + vec2(ttime * 0.004 * (1.0 + fract(p.z * 3.1)), p.z * 0.37);
}
