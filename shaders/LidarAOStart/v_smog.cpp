#version 330 compatibility
// Town quarter's haze slices: fixed-function quads placed by the model-view and projection stacks.
out vec2 vUV;
out float vHeight;

void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    vUV = gl_MultiTexCoord0.xy;
    vHeight = gl_Vertex.y;
}
