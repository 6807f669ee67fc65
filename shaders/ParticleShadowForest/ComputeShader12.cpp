#version 430
// The standing figure's particles. They gather out of a low drift of ash in the order of the Voronoi
// map and hold the figure's surface, dark as charcoal with a pale marble light on the side facing the
// disc; a slow breath of the curl field keeps the outline soft.
//
// Storage and validity as the trees' pass (bindings 4, 5, 6 and colour image 2; a record stamped with
// the clock of the pass before or of this one moves on), with a mark of its own.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;  // xyz the surface point
uniform sampler2D OriginalColorTexture;     // rgb the surface colour, a the normal's z
uniform sampler2D OriginalUVTexture;        // xy the normal's x and y
uniform sampler2D StoneTexture2;

const float kValidMark = 6151.0;
const vec3 kDiscLight = vec3(0.05, 0.25, -0.97);

uint Hash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

vec3 Random3(uint i, uint salt) {
    uint h = Hash(i * 0x9E3779B9u + salt);
    return vec3(uvec3(h & 1023u, (h >> 10) & 1023u, (h >> 20) & 1023u)) / 511.5 - 1.0;
}

ivec2 GridTexel(uint i, uint gridWidth) {
    int w = int(gridWidth);
    int row = int((float(i) + 0.5) / float(gridWidth));
    int column = int(i) - row * w;
    row += column >= w ? 1 : (column < 0 ? -1 : 0);
    return ivec2(int(i) - row * w, row);
}

void MoveParticle(uint i, uint gridWidth) {
    ivec2 c = GridTexel(i, gridWidth);
    float dt = max(DeltaT, 0.0);
    float clock = ttime;
    vec3 jitter = Random3(i, 23u);

    vec4 source = texelFetch(OriginalPositionTexture, c, 0);
    vec4 tint = texelFetch(OriginalColorTexture, c, 0);
    vec2 nxy = texelFetch(OriginalUVTexture, c, 0).xy;
    bool present = dot(source.xyz, source.xyz) > 0.0 || dot(tint.rgb, tint.rgb) > 0.0;

    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / float(gridWidth))), 0).r;
    float settle = smoothstep(0.0, 1.0, (clock - 2.0 - fract(order * 3.7) * 6.0) * 0.7);
    vec3 ash = vec3(source.x + jitter.x * 1.5, 0.05 + abs(jitter.y) * 0.3, source.z + jitter.z * 1.5);
    vec3 target = mix(ash, source.xyz, settle);

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    position = valid ? position : target;
    velocity = valid ? velocity : vec3(0.0);

    vec3 q = fract(position * 0.09 + vec3(0.21, clock * 0.01, 0.66));
    vec3 flow = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
    flow /= length(flow) + 0.35;
    target += flow * (0.015 + (1.0 - settle) * 0.3);

    float omega = 3.0 + jitter.y;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    vec3 n = normalize(vec3(nxy, tint.a) + vec3(0.0, 0.0, 1e-4));
    float lit = max(dot(n, kDiscLight), 0.0);
    float marble = textureLod(StoneTexture2, source.xy * 0.4, 0.0).r;
    vec3 colour = vec3(0.09, 0.08, 0.08) + vec3(0.55, 0.52, 0.5) * lit * (0.6 + 0.4 * marble);

    Positions[i] = vec4(position, present ? 0.5 + 0.3 * settle : 0.0);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, 0.0, clock, 0.0);
    imageStore(ColorImage, c, vec4(colour, 0.05 * lit));
}

void main() {
    uint gridWidth = uint(max(Invocation, 1.0));
    uint count = min(gridWidth * gridWidth, uint(Positions.length()));
    count = min(count, min(uint(Velocities.length()), uint(States.length())));
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < count; i += total) {
        MoveParticle(i, gridWidth);
    }
}
