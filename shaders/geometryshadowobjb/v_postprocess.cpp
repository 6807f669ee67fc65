#version 330 compatibility
// The post pass's full-screen quad: corners straight to clip space, texture coordinates 0..1.
out vec2 vUV;

void main() {
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    vUV = gl_MultiTexCoord0.xy;
}
