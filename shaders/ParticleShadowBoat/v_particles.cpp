#version 430 compatibility
// The night sea's particle points. The vertex is the compute program's particle record (storage
// buffer 0 as the fixed-function vertex array): xyz the position, w the size factor (0 hides the
// particle). The colour and glow come from the compute program's colour image ("ColorTexture"), texel
// gl_VertexID of the grid "Invocation" texels wide. "MVP" places the point; "MVP2" is the camera the
// point's size and the sea fog are measured from (the scene hands over the same camera for both).
uniform mat4 MVP;            // OpenGL column order
uniform mat4 MVP2;
uniform float ttime;
uniform float Invocation;    // grid width
uniform float ScreenSize;    // render width in pixels
uniform sampler2D ColorTexture;

flat out vec4 vColour;       // rgb colour, a glow
flat out float vDepth;       // eye distance
flat out vec3 vCentre;       // the point's centre in window pixels, and 2 / its size in pixels

void main() {
    int width = max(int(Invocation), 1);
    int row = int((float(gl_VertexID) + 0.5) / float(width));
    vec4 colour = texelFetch(ColorTexture, ivec2(gl_VertexID - row * width, row), 0);
    vec4 clip = MVP * vec4(gl_Vertex.xyz, 1.0);
    // Only the eye distance of the second camera is needed: its last row.
    vec4 depthRow = vec4(MVP2[0][3], MVP2[1][3], MVP2[2][3], MVP2[3][3]);
    float distance = max(dot(depthRow, vec4(gl_Vertex.xyz, 1.0)), 0.05);
    // A hidden particle is put behind the camera, where it is clipped before it costs anything.
    gl_Position = gl_Vertex.w > 0.0 ? clip : vec4(0.0, 0.0, -2.0, 1.0);
    float size = gl_Vertex.w * (ScreenSize / 1280.0) * clamp(10.0 / distance, 0.5, 2.2);
    float pointSize = clamp(size * 1.15, 1.0, 4.0);
    gl_PointSize = pointSize;
    // The render height is the width over the camera's aspect, the ratio of the first two rows' lengths.
    float rowX = length(vec3(MVP[0][0], MVP[1][0], MVP[2][0]));
    float rowY = length(vec3(MVP[0][1], MVP[1][1], MVP[2][1]));
    vec2 viewport = vec2(ScreenSize, ScreenSize * rowX / max(rowY, 1e-6));
    vCentre = vec3((clip.xy / max(abs(clip.w), 1e-6) * 0.5 + 0.5) * viewport, 2.0 / pointSize);
    // Points much smaller than a pixel keep most of their light as slightly dimmer pixels.
    float coverage = clamp(size * 1.15, 0.75, 1.0);
    float fog = exp(-max(distance - 14.0, 0.0) * 0.05);
    vColour = vec4(colour.rgb * fog * coverage, colour.a * fog);
    vDepth = distance;
}
