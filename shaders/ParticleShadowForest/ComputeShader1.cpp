#version 430
// The two trees' particles. Particle i follows tree (i mod 2), texel ((i / 2) mod 64750) of that tree's
// texture (250 growth steps a row, one row per branch; xyz the point, w the branch depth 0..3), so both
// trees are drawn by every step of every branch several times over. Each particle keeps a small offset
// of its own about its point, wider on the thin branches, and is carried a little by the curl field,
// so the trees shimmer like ink in water while they grow. Trunk and boughs are dark bark; the twigs'
// tips hold red leaves that loosen in the wind.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (drawn as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, z the clock of the last pass.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step);
// anything else (fresh buffers after a load or the reload key) starts the particle on its
// point. Image 2 (written only): colour rgb with glow in a.
//
// Each invocation walks the particles with the stride of the whole dispatch, so every particle moves
// however the dispatch rounds the grid.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;        // the mouse's height: stirs the leaves

uniform sampler3D CurlTexture;
uniform sampler2D OriginalPositionTexture;   // tree 0
uniform sampler2D OriginalPositionTexture2;  // tree 1
uniform sampler2D StoneTexture2;             // marble: the bark's grain

const float kValidMark = 6143.0;
const int kTreeColumns = 250;
const int kTreeTexels = 250 * 259;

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
    vec3 q = fract(p * 0.11 + vec3(0.37, clock * 0.017, 0.53));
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

    int k = int((i >> 1u) % uint(kTreeTexels));
    ivec2 t = ivec2(k % kTreeColumns, k / kTreeColumns);
    vec4 point = (i & 1u) == 0u ? texelFetch(OriginalPositionTexture, t, 0) : texelFetch(OriginalPositionTexture2, t, 0);
    float depth = clamp(point.w, 0.0, 3.0);
    float along = float(t.x) / float(kTreeColumns - 1);
    bool leaf = depth > 2.5 && along > 0.55 && jitter.y > -0.2;

    // The spread about the point: thick low down, wider on thin branches, wide in the leaves.
    float spread = mix(0.035, 0.012, depth / 3.0) * (1.0 - 0.5 * along) + (leaf ? 0.09 : 0.0);
    vec3 target = point.xyz + jitter * spread;

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    position = valid ? position : target;
    velocity = valid ? velocity : vec3(0.0);

    vec3 flow = Flow(position, clock);
    float loose = leaf ? 0.25 + 0.05 * PosY : 0.02;
    target += flow * loose;
    velocity += flow * dt * (leaf ? 1.2 : 0.2);

    float omega = leaf ? 2.0 + jitter.z * 0.5 : 5.0;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    // Bark: dark brown-grey with the marble's grain; leaves: red turning dark as they ripen.
    float grain = textureLod(StoneTexture2, vec2(point.y * 0.9, along * 3.0 + jitter.x * 0.05), 0.0).r;
    vec3 bark = vec3(0.16, 0.13, 0.12) * (0.7 + 0.6 * grain) * (0.8 + 0.2 * depth);
    float ripe = clamp(0.05 * clock + 0.3 * jitter.z, 0.0, 1.0);
    vec3 leafColour = mix(vec3(0.78, 0.16, 0.12), vec3(0.42, 0.05, 0.06), ripe) * (0.85 + 0.15 * jitter.x);
    vec3 colour = leaf ? leafColour : bark;
    float glow = leaf ? 0.25 : 0.0;
    // A tree that has not grown yet keeps its particles in the ground.
    float grown = smoothstep(0.0, 0.05, point.y);
    float size = (leaf ? 1.0 : 0.7) * grown;

    Positions[i] = vec4(position, size);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, 0.0, clock, 0.0);
    imageStore(ColorImage, c, vec4(colour, glow));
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
