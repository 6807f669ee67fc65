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

// A point's values are the same all over it, so they are passed flat (the rasteriser then spends no
// time interpolating them per pixel).
flat out vec4 vColour;       // rgb colour, a glow
flat out float vDepth;       // eye distance
flat out vec3 vCentre;       // the point's centre in window pixels, and 2 / its size in pixels

void main() {
    int width = max(int(Invocation), 1);
    vec4 colour = texelFetch(ColorTexture, ivec2(gl_VertexID % width, gl_VertexID / width), 0);
    vec4 clip = MVP * vec4(gl_Vertex.xyz, 1.0);
    gl_Position = clip;
    float distance = max(clip.w, 0.05);
    // Points keep their size on screen across resolutions and grow a little when near the camera.
    float size = gl_Vertex.w * (ScreenSize / 1280.0) * clamp(2.8 / distance, 0.6, 2.2);
    float pointSize = clamp(size * 1.35, 1.0, 6.0);
    gl_PointSize = pointSize;
    // The fragment program shades each point from its centre to its rim. The render height is the
    // width over the camera's aspect, which the first two rows of a camera matrix (a rotation and
    // translation under a perspective) hold as the ratio of their lengths.
    float rowX = length(vec3(MVP[0][0], MVP[1][0], MVP[2][0]));
    float rowY = length(vec3(MVP[0][1], MVP[1][1], MVP[2][1]));
    vec2 viewport = vec2(ScreenSize, ScreenSize * rowX / max(rowY, 1e-6));
    vCentre = vec3((clip.xy / max(abs(clip.w), 1e-6) * 0.5 + 0.5) * viewport, 2.0 / pointSize);
    // Far particles sink into the dark.
    float fog = exp(-max(distance - 6.0, 0.0) * 0.035);
    vColour = vec4(colour.rgb * fog, colour.a * fog);
    vDepth = distance;
}
