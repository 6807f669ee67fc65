#version 430
// The flying figure's particles: each one drifts from its surface sample along the curl field, the
// Voronoi cell delaying it, and is pulled back home. Invocations walk the grid with the stride of the
// whole dispatch, so every particle moves whatever the dispatch size.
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

void main() {
    uint width = uint(max(Invocation, 1.0));
    uint count = min(width * width, uint(Positions.length()));
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < count; i += total) {
        ivec2 c = ivec2(int(i % width), int(i / width));
        vec3 home = texelFetch(OriginalPositionTexture, c, 0).xyz;
        float cell = texelFetch(VoronoiTexture, c % max(textureSize(VoronoiTexture, 0), ivec2(1)), 0).r;
        vec3 q = fract(home * 0.1 + vec3(0.3, ttime * 0.02, 0.5));
        vec3 flow = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
        float drift = 0.5 + 0.5 * sin(ttime * 0.7 + cell * 6.283);
        vec3 p = home + flow * drift * (0.2 + 0.05 * PosY) + vec3(0.0, 0.05 * sin(ttime + float(i)), 0.0);
        Positions[i] = vec4(p, 1.0);
        imageStore(PositionImage, c, vec4(p, 1.0));
        imageStore(ColorImage, c, vec4(texelFetch(OriginalColorTexture, c, 0).rgb + vec3(0.2), 0.0));
    }
}
