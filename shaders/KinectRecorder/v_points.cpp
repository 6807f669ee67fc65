#version 430 compatibility
// The depth recorder's live points. The vertex is (column, row) of the frame grid; the point's scene
// position (xyz, w 1 when shown, 0 when hidden) and its colour are the texels of "PositionTexture" and
// "ColorTexture" there.
uniform mat4 MVP;            // OpenGL column order
uniform sampler2D PositionTexture;
uniform sampler2D ColorTexture;

flat out vec3 vColour;
flat out float vDepth;       // eye distance

void main() {
    ivec2 texel = ivec2(gl_Vertex.xy);
    vec4 position = texelFetch(PositionTexture, texel, 0);
    vec4 clip = MVP * vec4(position.xyz, 1.0);
    // A hidden point is put behind the camera, where it is clipped before it costs anything.
    gl_Position = position.w > 0.0 ? clip : vec4(0.0, 0.0, -2.0, 1.0);
    gl_PointSize = 2.0;
    vColour = texelFetch(ColorTexture, texel, 0).rgb;
    vDepth = max(clip.w, 0.0);
}
