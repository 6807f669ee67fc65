#version 430
// The statues' surface pass, run once each time a grid is loaded: for every particle it works out
// from the particle sources what stays the same all scene long, and leaves it in the particle's state
// record (binding 6) for the moving program (the cut statue's ComputeShader1, the head's
// ComputeShader12), which then needs to sample none of these sources again:
//   y: the lit marble colour, each channel halved and quantised to 0..255, packed as the integer
//      r + 256 g + 65536 b (exact in a float);
//   w: 0 for a texel the sampled mesh left empty, else 1 + 2 q + cell, where q (0..63) is the rim
//      light quantised and cell (0..1) the particle's place in the Voronoi settling order.
// x, the validity mark, is left 0: the moving program starts every particle afresh after this pass.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };

uniform float Invocation;  // grid width
// The rim light's colour and strength: by default the cut statue's cool light from behind.
uniform vec3 RimLight = vec3(0.175, 0.21, 0.3);

uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;  // xyz the surface point, w its group
uniform sampler2D OriginalColorTexture;     // rgb the surface colour, a the normal's z
uniform sampler2D OriginalUVTexture;        // xy the normal's x and y
uniform sampler2D StoneTexture2;            // marble

const vec3 kKeyLight = vec3(-0.45, 0.62, 0.64);

ivec2 GridTexel(uint i, uint gridWidth) {
    int w = int(gridWidth);
    int row = int((float(i) + 0.5) / float(gridWidth));
    int column = int(i) - row * w;
    row += column >= w ? 1 : (column < 0 ? -1 : 0);
    return ivec2(int(i) - row * w, row);
}

void DescribeParticle(uint i, uint gridWidth) {
    ivec2 c = GridTexel(i, gridWidth);
    vec4 source = texelFetch(OriginalPositionTexture, c, 0);
    vec4 tint = texelFetch(OriginalColorTexture, c, 0);
    vec2 nxy = texelFetch(OriginalUVTexture, c, 0).xy;
    bool present = dot(source.xyz, source.xyz) > 0.0 || dot(tint.rgb, tint.rgb) > 0.0;
    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / float(gridWidth))), 0).r;

    // Marble lit by a key light from the upper left and a rim light from behind.
    vec3 n = normalize(vec3(nxy, tint.a) + vec3(0.0, 0.0, 1e-4));
    vec3 marble = textureLod(StoneTexture2, source.xy * 0.23 + vec2(source.z * 0.11, 0.0), 0.0).rgb;
    float diffuse = max(dot(n, kKeyLight), 0.0);
    float rim = pow(1.0 - abs(n.z), 2.5);
    vec3 stone = mix(tint.rgb, marble, 0.5) * (0.22 + 1.25 * diffuse) + RimLight * rim;

    vec3 level = floor(clamp(stone * 0.5, 0.0, 1.0) * 255.0 + 0.5);
    float packedStone = level.r + 256.0 * level.g + 65536.0 * level.b;
    float cell = clamp(fract(order * 5.3), 0.0, 0.999);
    float code = present ? 1.0 + 2.0 * floor(clamp(rim, 0.0, 1.0) * 63.0 + 0.5) + cell : 0.0;
    States[i] = vec4(0.0, packedStone, 0.0, code);
}

void main() {
    uint gridWidth = uint(max(Invocation, 1.0));
    uint count = min(gridWidth * gridWidth, uint(States.length()));
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < count; i += total) {
        DescribeParticle(i, gridWidth);
    }
}
