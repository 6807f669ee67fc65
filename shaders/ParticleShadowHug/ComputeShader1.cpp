#version 430
// The flying figure's particles, placed anew every frame from their surface samples: the wings (the
// samples beyond the body's half width in z) beat about the shoulder line while the body rides the
// beat up and down, each particle strays along the curl field by an amount its Voronoi cell sets and
// that swells and fades with time, and a band of light runs up the figure. The beat moves the wing
// tips by about a third of a unit, several pixels even in a small window, so the figure is never
// still. Invocations walk the grid with the stride of the whole dispatch, so every particle moves
// whatever the dispatch size.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(rgba32f, binding = 0) uniform writeonly image2D PositionImage;
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;
uniform float ttime;
uniform float Invocation;
uniform float PosY;
uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;
uniform sampler2D OriginalColorTexture;

// The figure as the content frames it: about 2 units from wing tip to wing tip along z, the body
// 0.13 in half width, the shoulders at y 0.05.
const float kBodyHalfWidth = 0.13;
const float kShoulderY = 0.05;
const float kBeat = 3.4;       // radians per second: a wing beat about every 1.8 s
const float kBeatAngle = 0.5;  // radians either side of level

void main() {
    uint width = uint(max(Invocation, 1.0));
    uint count = min(width * width, uint(Positions.length()));
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    float beat = sin(ttime * kBeat);
    float bob = -0.08 * beat;
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < count; i += total) {
        ivec2 c = ivec2(int(i % width), int(i / width));
        vec3 home = texelFetch(OriginalPositionTexture, c, 0).xyz;

        // Wing beat: a turn about the x axis through the shoulder on the sample's side, eased in
        // over the first tenth of a unit beyond the body so the shoulder does not tear.
        float side = home.z < 0.0 ? -1.0 : 1.0;
        float out0 = abs(home.z) - kBodyHalfWidth;
        float angle = kBeatAngle * beat * smoothstep(0.0, 0.1, out0);
        vec2 rel = vec2(max(out0, 0.0), home.y - kShoulderY);
        float ca = cos(angle), sa = sin(angle);
        vec2 turned = vec2(rel.x * ca - rel.y * sa, rel.x * sa + rel.y * ca);
        vec3 p = home;
        if (out0 > 0.0) p = vec3(home.x, kShoulderY + turned.y, side * (kBodyHalfWidth + turned.x));
        p.y += bob;

        // Straying along the curl field, the Voronoi cell setting when each particle goes and comes back.
        float cell = texelFetch(VoronoiTexture, c % max(textureSize(VoronoiTexture, 0), ivec2(1)), 0).r;
        vec3 q = fract(home * 0.1 + vec3(0.3, ttime * 0.02, 0.5));
        vec3 flow = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
        float stray = 0.5 + 0.5 * sin(ttime * 0.7 + cell * 6.283);
        p += flow * stray * (0.2 + 0.05 * PosY) + vec3(0.0, 0.03 * sin(ttime * 2.0 + float(i)), 0.0);

        Positions[i] = vec4(p, 1.0);
        imageStore(PositionImage, c, vec4(p, 1.0));

        // Light: a band running up the figure, the wing tips brightest on the down stroke.
        float band = 0.5 + 0.5 * sin(ttime * 2.2 - home.y * 5.0);
        float tip = smoothstep(0.4, 0.9, out0) * max(-beat, 0.0);
        vec3 colour = (texelFetch(OriginalColorTexture, c, 0).rgb + vec3(0.2)) * (0.6 + 0.45 * band) + vec3(0.35, 0.3, 0.2) * tip;
        imageStore(ColorImage, c, vec4(colour, 0.0));
    }
}
