#version 430
// The crowd's surface pass, run once each time the grid is loaded: for every particle it works out
// from the particle sources what stays the same all scene long, and leaves it in the particle's state
// record (binding 6) for the moving program (ComputeShader1), which then needs to sample none of these
// sources again:
//   y: the person's colour where the particle lies (clothes, skin or hair) lit by the night, each
//      channel halved and quantised to 0..255, packed as the integer r + 256 g + 65536 b (exact in a
//      float);
//   w: 0 for a texel the sampled mesh left empty, else 1 + order, where order (0..1) is the particle's
//      place in the Voronoi gathering order.
// x, the validity mark, is left 0: the moving program starts every particle afresh after this pass.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };

uniform float Invocation;  // grid width

uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;  // xyz the surface point, w its group
uniform sampler2D OriginalColorTexture;     // rgb the surface colour, a the normal's z
uniform sampler2D OriginalUVTexture;        // xy the normal's x and y
uniform sampler2D StoneTexture2;            // a mottled grey: the cloth's weave

// The moon high over the city, and the glow of the horizon all round.
const vec3 kMoonLight = vec3(0.55, 0.6, 0.75);
const vec3 kMoonDirection = vec3(-0.35, 0.8, 0.48);
const vec3 kHorizonLight = vec3(0.2, 0.24, 0.38);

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

    // The normal arrives with its negative components at 0; what is left still tells the tops of heads
    // and shoulders (moonlit) from the flanks (lit by the horizon).
    vec3 n = normalize(vec3(nxy, tint.a) + vec3(0.0, 1e-4, 0.0));
    float weave = textureLod(StoneTexture2, source.xz * 0.9 + vec2(source.y * 1.7, 0.0), 0.0).r;
    float moon = max(dot(n, kMoonDirection), 0.0);
    float flank = pow(1.0 - n.y, 2.0);
    vec3 lit = tint.rgb * (0.8 + 0.4 * weave) * (0.18 + kMoonLight * moon + kHorizonLight * flank);

    vec3 level = floor(clamp(lit * 0.5, 0.0, 1.0) * 255.0 + 0.5);
    float packedColour = level.r + 256.0 * level.g + 65536.0 * level.b;
    float code = present ? 1.0 + clamp(fract(order * 5.3), 0.0, 0.999) : 0.0;
    States[i] = vec4(0.0, packedColour, 0.0, code);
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
