#version 430
// The cut statue's particles. The particles rise out of a slow dust in the curl field and settle on
// the statue's surface in the order of the Voronoi map, cell by cell, lit like marble; from 11 s on
// the statue sheds them again from its top down as a warm smoke that the flow carries up and away.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (0 hides the particle; drawn as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, z the clock of the last pass; y and w what the surface
//              pass (ComputeShader1Surface) found in the sources: the lit marble colour and the rim
//              light, whether the particle is present and its place in the settling order. This
//              program carries them over unchanged.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step);
// anything else (fresh buffers after a load or the reload key) starts the particle again.
// Image 2 (written only): colour rgb with glow in a.
//
// The grid need not be a multiple of the 16 x 16 work group, nor the dispatch as wide as the grid: each
// invocation walks the particles with the stride of the whole dispatch, so every particle moves.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;        // the mouse's height: lifts the smoke a little

uniform sampler3D CurlTexture;
uniform sampler2D OriginalPositionTexture;  // xyz the surface point, w its group

const float kValidMark = 5813.0;
// Where the settling starts and how long the sweep over the Voronoi cells takes; when the shedding
// starts and how long it takes to reach the base.
const float kSettleStart = 0.3;
const float kSettleSweep = 4.5;
const float kShedStart = 11.0;
const float kShedSweep = 7.0;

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

vec3 Flow(vec3 p, float clock) {
    vec3 q = fract(p * 0.07 + vec3(0.13, clock * 0.013, 0.71));
    vec3 f = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
    return f / (length(f) + 0.35);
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
    vec3 jitter = Random3(i, 7u);

    vec4 source = texelFetch(OriginalPositionTexture, c, 0);
    // What the surface pass left in the state record (see ComputeShader1Surface). Records it never
    // wrote (NaN, out of range) read as an absent particle.
    vec4 state = States[i];
    float code = state.w;
    bool present = code >= 1.0 && code < 129.0;
    float described = present ? code - 1.0 : 0.0;
    float rimLevel = floor(described * 0.5);
    float cell = clamp(described - 2.0 * rimLevel, 0.0, 1.0);
    float rim = rimLevel / 63.0;
    float packedStone = present ? clamp(state.y, 0.0, 16777215.0) : 0.0;
    vec3 level = vec3(mod(packedStone, 256.0), mod(floor(packedStone / 256.0), 256.0), floor(packedStone / 65536.0));
    vec3 stone = level * (2.0 / 255.0);

    float settle = smoothstep(0.0, 1.0, (clock - kSettleStart - cell * kSettleSweep) * 0.9);
    // The statue sheds from its top (height 3.4) to its base (-1.3).
    float shedAt = kShedStart + clamp((3.4 - source.y) / 4.7, 0.0, 1.0) * kShedSweep + jitter.x * 0.6;
    float shed = clamp((clock - shedAt) * 0.5, 0.0, 1.0);

    vec3 dust = source.xyz + jitter * vec3(2.2, 1.4, 2.2) + vec3(0.0, -1.5 + 0.1 * clock, 1.2);
    vec3 smoke = source.xyz + vec3(jitter.x * 0.4, (clock - shedAt) * (0.5 + 0.1 * PosY), jitter.z * 0.4 + 0.4);
    vec3 target = mix(dust, source.xyz, settle);
    target = mix(target, smoke, shed);

    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    position = valid ? position : target;
    velocity = valid ? velocity : vec3(0.0);

    vec3 flow = Flow(position, clock);
    float unrest = (1.0 - settle) * 0.8 + shed * 2.5;
    velocity += flow * dt * (0.3 + unrest * 3.0);
    target += flow * (0.04 + unrest * 0.5);

    float omega = 2.6 + jitter.y * 0.8 - shed * 1.6;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    vec3 emberColour = vec3(1.0, 0.46, 0.22) * (0.6 + 0.4 * jitter.z);
    vec3 colour = mix(vec3(0.45, 0.4, 0.45) * 0.3, stone, settle);
    colour = mix(colour, emberColour * (1.0 - shed * 0.4), shed);
    float glow = mix(0.1, 0.12 + rim * 0.3, settle) + shed * 0.9;
    bool ember = jitter.y > 0.35;
    float fade = 1.0 - smoothstep(ember ? 0.7 : 0.15, ember ? 1.0 : 0.45, shed * (0.8 + 0.2 * jitter.z) + max(clock - shedAt - 2.0, 0.0) * 0.2);

    Positions[i] = vec4(position, present ? (0.8 + 0.3 * settle) * fade : 0.0);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, state.y, clock, state.w);
    imageStore(ColorImage, c, vec4(colour * fade, glow * fade));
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
