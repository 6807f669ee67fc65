#version 430
// The crowd's particles. They lie first as a low dust drifting over the ground among the people's
// feet and rise into the people in the order of the Voronoi map, cell by cell; the people then stand
// in the colours of their clothes, swaying with a slow wave that runs through the crowd. From 14 s the
// buffalo charges down the z axis with the cheetahs at its side, and the people in their way are
// thrown aside in their wake and gather again. From 25.5 s, as the horizon's glow fades, each person
// comes apart from the head down into embers that the flow carries up and away.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (0 hides the particle; drawn as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, z the clock of the last pass; y and w what the surface
//              pass (ComputeShader1Surface) found in the sources: the lit colour, whether the
//              particle is present and its place in the gathering order. This program carries them
//              over unchanged.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step);
// anything else (fresh buffers after a load or the reload key, a jump of the clock) starts
// the particle again where the clock puts it.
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
uniform float PosY;        // the mouse's height: lifts the embers a little

uniform sampler3D CurlTexture;
uniform sampler2D OriginalPositionTexture;  // xyz the surface point, w its group

const float kValidMark = 7411.0;
// When the gathering starts and how long its sweep over the Voronoi cells takes.
const float kGatherStart = 0.3;
const float kGatherSweep = 4.5;
// The stampede: from 14 s the buffalo runs down x 0 towards -z at 9.6 units a second, its head 5.2
// units ahead of the z 40 it starts at; the cheetahs follow within 12 units, between x 0.4 and 5.4.
const float kStampedeStart = 14.0;
const float kStampedeFront = 34.8;
const float kStampedeSpeed = 9.6;
const float kStampedeFrom = -2.2;
const float kStampedeTo = 6.2;
// When the people start coming apart, and how long it takes to reach their feet.
const float kPartStart = 25.5;
const float kPartSweep = 3.0;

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
    vec3 jitter = Random3(i, 11u);

    vec3 body = texelFetch(OriginalPositionTexture, c, 0).xyz;
    // What the surface pass left in the state record (see ComputeShader1Surface). Records it never
    // wrote (NaN, out of range) read as an absent particle.
    vec4 state = States[i];
    float code = state.w;
    bool present = code >= 1.0 && code < 2.0;
    float order = present ? code - 1.0 : 0.0;
    float packedColour = present ? clamp(state.y, 0.0, 16777215.0) : 0.0;
    vec3 level = vec3(mod(packedColour, 256.0), mod(floor(packedColour / 256.0), 256.0), floor(packedColour / 65536.0));
    vec3 clothes = level * (2.0 / 255.0);

    // The wave through the crowd: each body leans from its feet, further the higher up it is.
    float wave = sin(1.3 * clock + 0.45 * body.x + 0.3 * body.z);
    vec3 standing = body + vec3(0.045 * wave, 0.0, 0.03 * cos(1.3 * clock + 0.3 * body.x)) * body.y;

    float gather = smoothstep(0.0, 1.0, (clock - kGatherStart - order * kGatherSweep) * 0.9);
    vec3 dust = vec3(body.x + jitter.x * 1.3, 0.04 + 0.25 * abs(jitter.y), body.z + jitter.z * 1.3);

    // The stampede's wake: strongest as the front passes, fading over the twelve units behind it.
    float behind = body.z - (kStampedeFront - kStampedeSpeed * (clock - kStampedeStart));
    float inWay = clamp(min(body.x - kStampedeFrom, kStampedeTo - body.x) * 2.0 + 1.0, 0.0, 1.0);
    float wake = clock > kStampedeStart ? smoothstep(-1.5, 0.0, behind) * exp(-max(behind, 0.0) / 5.0) * inWay : 0.0;
    vec3 thrown = vec3(sign(body.x - 2.0) * (1.2 + 0.6 * jitter.x), 0.5 + 0.5 * abs(jitter.y), jitter.z * 0.6) * wake;

    // Each person comes apart from about 2.3 units high down to their feet.
    float partAt = kPartStart + clamp((2.3 - body.y) / 2.3, 0.0, 1.0) * kPartSweep + jitter.x * 0.4;
    float parted = clamp((clock - partAt) * 0.5, 0.0, 1.0);
    vec3 ember = body + vec3(jitter.x * 0.3, (clock - partAt) * (0.45 + 0.1 * PosY + 0.2 * abs(jitter.y)), jitter.z * 0.3);

    vec3 target = mix(dust, standing, gather) + thrown;
    target = mix(target, ember, parted);

    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    position = valid ? position : target;
    velocity = valid ? velocity : vec3(0.0);

    vec3 flow = Flow(position, clock);
    float unrest = (1.0 - gather) * 0.6 + wake * 1.5 + parted * 2.5;
    velocity += flow * dt * (0.2 + unrest * 3.0);
    target += flow * (0.015 + unrest * 0.4);

    float omega = 3.0 + jitter.y * 0.8 - parted * 1.8;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    vec3 dustColour = vec3(0.2, 0.21, 0.27) * (0.7 + 0.3 * jitter.z);
    vec3 colour = mix(dustColour, clothes, gather);
    vec3 emberColour = mix(clothes * 1.6 + vec3(0.25, 0.12, 0.05), vec3(1.0, 0.55, 0.25), 0.35);
    colour = mix(colour, emberColour, parted);
    float glow = 0.08 + 0.1 * gather + wake * 0.4 + parted * 0.9;
    float fade = 1.0 - smoothstep(0.2, 1.0, parted * (0.7 + 0.3 * jitter.z) + max(clock - partAt - 2.0, 0.0) * 0.25);

    Positions[i] = vec4(position, present ? (0.75 + 0.25 * gather) * fade : 0.0);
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
