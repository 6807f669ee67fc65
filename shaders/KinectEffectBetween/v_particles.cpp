#version 430 compatibility
// The particle field of the recording. The vertex is the compute program's particle record (storage
// buffer 0 as the fixed-function vertex array): xyz the position, w the size factor (0 hides the
// particle). The colour and glow come from the compute program's colour image ("ColorTexture"),
// texel gl_VertexID of the grid "Invocation" texels wide. A point's size is a number of pixels set by
// its size factor and eye distance alone, so a wider window shows the same points, not larger ones.
uniform mat4 MVP;            // OpenGL column order
uniform float ttime;
uniform float Invocation;    // grid width
uniform sampler2D ColorTexture;

flat out vec4 vColour;       // rgb colour, a glow
flat out float vDepth;       // eye distance

void main() {
    int width = max(int(Invocation), 1);
    int row = int((float(gl_VertexID) + 0.5) / float(width));
    vec4 colour = texelFetch(ColorTexture, ivec2(gl_VertexID - row * width, row), 0);
    vec4 clip = MVP * vec4(gl_Vertex.xyz, 1.0);
    // A hidden particle is put behind the camera, where it is clipped before it costs anything.
    gl_Position = gl_Vertex.w > 0.0 ? clip : vec4(0.0, 0.0, -2.0, 1.0);
    float distance = max(clip.w, 0.05);
    gl_PointSize = clamp(gl_Vertex.w * clamp(3.0 / distance, 0.7, 2.0) * 1.2, 1.0, 5.0);
    float fog = exp(-max(distance - 4.0, 0.0) * 0.15);
    vColour = vec4(colour.rgb * fog, colour.a * fog);
    vDepth = distance;
}
