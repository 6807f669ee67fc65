#version 430 compatibility
// The statue's particle points. The vertex is the compute program's particle record (storage buffer 0
// as the fixed-function vertex array): xyz the position in the cloud's coordinates, w the size factor
// (0 hides the particle). The colour and glow come from the compute program's colour image
// ("ColorTexture"), texel gl_VertexID of the grid "Invocation" texels wide. "MV" and "MP" are the
// scene's camera, in OpenGL column order ("MVP", the engine's camera, is not this scene's).
uniform mat4 MV;
uniform mat4 MP;
uniform mat4 MVP;
uniform float ttime;
uniform float Invocation;    // grid width
uniform float ScreenSize;    // render width in pixels
uniform sampler2D ColorTexture;

flat out vec4 vColour;       // rgb colour, a glow
flat out float vDepth;       // eye distance, in the cloud's units
flat out vec3 vCentre;       // the point's centre in window pixels, and 2 / its size in pixels

void main() {
    int width = max(int(Invocation), 1);
    int row = int((float(gl_VertexID) + 0.5) / float(width));
    vec4 colour = texelFetch(ColorTexture, ivec2(gl_VertexID - row * width, row), 0);
    vec4 eye = MV * vec4(gl_Vertex.xyz, 1.0);
    vec4 clip = MP * eye;
    // A hidden particle is put behind the camera, where it is clipped before it costs anything.
    gl_Position = gl_Vertex.w > 0.0 ? clip : vec4(0.0, 0.0, -2.0, 1.0);
    float distance = max(length(eye.xyz), 0.0005);
    float pointSize = clamp(gl_Vertex.w * (ScreenSize / 1280.0) * 0.03 / distance, 1.0, 4.0);
    gl_PointSize = pointSize;
    float aspect = MP[1][1] / max(MP[0][0], 1e-6);
    vec2 viewport = vec2(ScreenSize, ScreenSize / max(aspect, 1e-6));
    vCentre = vec3((clip.xy / max(abs(clip.w), 1e-6) * 0.5 + 0.5) * viewport, 2.0 / pointSize);
    vColour = colour;
    vDepth = distance;
}
