#version 430 compatibility
// The statues' particle points. The vertex is the compute program's particle record (storage buffer 0
// as the fixed-function vertex array): xyz the position, w the size factor (0 hides the particle). The
// colour and glow come from the compute program's colour image ("ColorTexture"), texel gl_VertexID of
// the grid "Invocation" texels wide.
uniform mat4 MVP;            // OpenGL column order
uniform float ttime;
uniform float Invocation;    // grid width
uniform float ScreenSize;    // render width in pixels
uniform sampler2D ColorTexture;
// How much of a distant crowd is drawn (see below). With "ThinGrowth" 1 the particles kept there are
// drawn 1.3 and 1.7 times as large, so a thinned crowd still covers about as much of the picture.
uniform float ThinNear = 6.0;
uniform float ThinFar = 11.0;
uniform float ThinGrowth = 0.0;

flat out vec4 vColour;       // rgb colour, a glow
flat out float vDepth;       // eye distance
flat out vec3 vCentre;       // the point's centre in window pixels, and 2 / its size in pixels

void main() {
    int width = max(int(Invocation), 1);
    int row = int((float(gl_VertexID) + 0.5) / float(width));
    vec4 colour = texelFetch(ColorTexture, ivec2(gl_VertexID - row * width, row), 0);
    vec4 clip = MVP * vec4(gl_Vertex.xyz, 1.0);
    float distance = max(clip.w, 0.05);
    // The crowd holds many particles to a pixel once it is a few units away: every second particle is
    // left out of the picture beyond "ThinNear" units and three of four beyond "ThinFar". They go on
    // moving all the same.
    int run = gl_VertexID & 3;
    bool thinned = (distance > ThinNear && (run & 1) == 1) || (distance > ThinFar && run == 2);
    float grow = distance > ThinFar ? 1.7 : (distance > ThinNear ? 1.3 : 1.0);
    grow = mix(1.0, grow, clamp(ThinGrowth, 0.0, 1.0));
    // A hidden particle is put behind the camera, where it is clipped before it costs anything.
    gl_Position = gl_Vertex.w > 0.0 && !thinned ? clip : vec4(0.0, 0.0, -2.0, 1.0);
    float size = gl_Vertex.w * (ScreenSize / 1280.0) * clamp(9.0 / distance, 0.6, 2.0);
    float pointSize = clamp(size * 1.2 * grow, 1.0, 5.0);
    gl_PointSize = pointSize;
    // The render height is the width over the camera's aspect, the ratio of the first two rows' lengths.
    float rowX = length(vec3(MVP[0][0], MVP[1][0], MVP[2][0]));
    float rowY = length(vec3(MVP[0][1], MVP[1][1], MVP[2][1]));
    vec2 viewport = vec2(ScreenSize, ScreenSize * rowX / max(rowY, 1e-6));
    vCentre = vec3((clip.xy / max(abs(clip.w), 1e-6) * 0.5 + 0.5) * viewport, 2.0 / pointSize);
    float fog = exp(-max(distance - 9.0, 0.0) * 0.08);
    vColour = vec4(colour.rgb * fog, colour.a * fog);
    vDepth = distance;
}
