#version 430 compatibility
// Points at the compute pass's positions (the vertex array), coloured from "ColorTexture" at texel
// gl_VertexID of a grid "Invocation" wide.
uniform mat4 MVP;
uniform float Invocation;
uniform sampler2D ColorTexture;
flat out vec3 vColour;

void main() {
    int width = max(int(Invocation), 1);
    ivec2 texel = ivec2(gl_VertexID % width, gl_VertexID / width);
    gl_Position = MVP * vec4(gl_Vertex.xyz, 1.0);
    gl_PointSize = 2.0;
    vColour = texelFetch(ColorTexture, texel, 0).rgb;
}
