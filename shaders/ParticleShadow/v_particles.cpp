#version 430 compatibility
// The scene's particle points. All three particle sets are drawn as the first compute program's grid
// of vertices; a set's own positions come from its program's position image ("PositionTexture": xyz,
// w the size factor, 0 hiding the particle) and its colour and glow from its colour image
// ("ColorTexture"), both at texel gl_VertexID of the grid "Invocation" texels wide. A point's size
// is a number of pixels set by its size factor and eye distance alone, so a wider window shows the
// same points, not larger ones.
uniform mat4 MVP;            // OpenGL column order
uniform float ttime;
uniform float Invocation;    // grid width
uniform sampler2D PositionTexture;
uniform sampler2D ColorTexture;

flat out vec4 vColour;       // rgb colour, a glow
flat out float vDepth;       // eye distance

void main() {
    int width = max(int(Invocation), 1);
    int row = int((float(gl_VertexID) + 0.5) / float(width));
    ivec2 texel = ivec2(gl_VertexID - row * width, row);
    vec4 place = texelFetch(PositionTexture, texel, 0);
    vec4 colour = texelFetch(ColorTexture, texel, 0);
    vec4 clip = MVP * vec4(place.xyz, 1.0);
    // A hidden particle is put behind the camera, where it is clipped before it costs anything.
    gl_Position = place.w > 0.0 ? clip : vec4(0.0, 0.0, -2.0, 1.0);
    float distance = max(clip.w, 0.05);
    gl_PointSize = clamp(place.w * clamp(13.0 / distance, 0.7, 2.0) * 1.3, 1.0, 5.0);
    float fog = exp(-max(distance - 14.0, 0.0) * 0.05);
    vColour = vec4(colour.rgb * fog, colour.a * fog);
    vDepth = distance;
}
