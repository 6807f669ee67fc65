#version 330 compatibility
// The post pass's full-screen quad: corners straight to clip space, texture coordinate 0..1 with
// t = 0 at the bottom.
out vec2 vUV;

void main() {
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    vUV = gl_MultiTexCoord0.xy;
}
