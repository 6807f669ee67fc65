#version 430 compatibility
// The show's particle points. The vertex is the compute program's particle record (storage buffer 0
// bound as the fixed-function vertex array): xyz the position, w the particle's size factor. The
// particle's colour and glow come from the compute program's colour image ("ColorTexture"), texel
// gl_VertexID of the square grid "Invocation" texels wide.
uniform mat4 MVP;            // OpenGL column order
uniform float ttime;
uniform float Invocation;    // grid width
uniform float ScreenSize;    // render width in pixels
uniform sampler2D ColorTexture;

out vec4 vColour;            // rgb colour, a glow
out float vDepth;            // eye distance

void main() {
    int width = max(int(Invocation), 1);
    vec4 colour = texelFetch(ColorTexture, ivec2(gl_VertexID % width, gl_VertexID / width), 0);
    vec4 clip = MVP * vec4(gl_Vertex.xyz, 1.0);
    gl_Position = clip;
    float distance = max(clip.w, 0.05);
    // Points keep their size on screen across resolutions and grow a little when near the camera.
    float size = gl_Vertex.w * (ScreenSize / 1280.0) * clamp(2.8 / distance, 0.6, 2.2);
    gl_PointSize = clamp(size * 1.35, 1.0, 6.0);
    // Far particles sink into the dark.
    float fog = exp(-max(distance - 6.0, 0.0) * 0.035);
    vColour = vec4(colour.rgb * fog, colour.a * fog);
    vDepth = distance;
}
