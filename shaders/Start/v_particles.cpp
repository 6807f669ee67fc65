#version 430 compatibility
// A point per particle: the vertex is the particle's record; colour comes from "ColorTexture" at the
// particle's texel; points whose source texel holds no sample (the compute program writes
// PositionTexture's w 0 there) are pushed out of view.
uniform mat4 MVP;
uniform mat4 LightMVP;
uniform sampler2D PositionTexture;
uniform sampler2D ColorTexture;
uniform float ttime;
uniform float Invocation;
out vec4 Colour;
void main() {
    int width = max(int(Invocation), 1);
    ivec2 texel = ivec2(gl_VertexID % width, gl_VertexID / width);
    vec4 placed = texelFetch(PositionTexture, texel, 0);
    Colour = texelFetch(ColorTexture, texel, 0);
    gl_Position = MVP * vec4(gl_Vertex.xyz, 1.0);
    if (placed.w <= 0.0) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
}
