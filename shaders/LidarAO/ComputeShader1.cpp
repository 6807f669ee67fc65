#version 430
// The town's statue of particles. Every particle of the statue rises from a patch of dust on the
// street around the statue's foot and climbs to its place on the statue's surface, cell by cell in the
// order of the Voronoi map, glowing ember red while it travels and cooling to pale stone once it has
// settled. Once settled the stone stands: the curl field moves each particle off its place by less
// than a hundredth of the statue's height. The statue stands at kBase in the cloud's coordinates,
// kScale of the particle source's units.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz in the cloud's coordinates, point size factor w (0 hides the particle;
//              drawn as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, z the clock of the last pass.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step);
// anything else (fresh buffers, the reload key, the long pause between the first frames
// and 31 s) starts the particle again from its dust patch.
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
uniform float PosY;        // the mouse's height: stirs the dust a little

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;  // xyz the surface point, w its group
uniform sampler2D OriginalColorTexture;     // rgb the surface colour, a the normal's z
uniform sampler2D OriginalUVTexture;        // xy the normal's x and y

const float kValidMark = 7129.0;
const vec3 kBase = vec3(-0.0036, 0.0, 0.0037);
const float kScale = 0.0025;
// The climb starts at 31.5 s and sweeps over the cells in 9 s.
const float kClimbStart = 31.5;
const float kClimbSweep = 9.0;
const vec3 kKeyLight = vec3(0.5, 0.7, -0.5);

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
    vec3 q = fract(p * 31.0 + vec3(0.13, clock * 0.011, 0.71));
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

    vec4 source = texelFetch(OriginalPositionTexture, c, 0);
    vec4 tint = texelFetch(OriginalColorTexture, c, 0);
    vec2 nxy = texelFetch(OriginalUVTexture, c, 0).xy;
    bool present = dot(source.xyz, source.xyz) > 0.0 || dot(tint.rgb, tint.rgb) > 0.0;

    vec3 place = kBase + source.xyz * kScale;
    // The dust patch: a ring on the street round the statue's foot.
    float a = jitter.x * 3.14159265;
    vec3 dust = kBase + vec3(cos(a), 0.0, sin(a)) * (0.004 + 0.003 * abs(jitter.y)) + vec3(0.0, 0.0002 * abs(jitter.z), 0.0);

    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / float(gridWidth))), 0).r;
    float cell = fract(order * 7.1);
    float climb = smoothstep(0.0, 1.0, (clock - kClimbStart - cell * kClimbSweep) * 0.5);
    // Half way up, the particle swings out in an arc, so the statue is wound up from its dust.
    vec3 arc = vec3(0.0, 0.003 * sin(climb * 3.14159265), 0.0);
    vec3 target = mix(dust, place, climb) + arc;

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    position = valid ? position : dust;
    velocity = valid ? velocity : vec3(0.0);

    vec3 flow = Flow(position, clock);
    float unrest = 1.0 - climb;
    velocity += flow * dt * 0.0015 * (0.2 + unrest * (2.0 + 0.2 * PosY));
    target += flow * 0.00015 * (0.2 + unrest);

    float omega = 2.2 + jitter.y * 0.6;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    vec3 n = normalize(vec3(nxy, tint.a) + vec3(0.0, 0.0, 1e-4));
    float diffuse = max(dot(n, normalize(kKeyLight)), 0.0);
    vec3 stone = mix(vec3(0.85, 0.8, 0.74), tint.rgb, 0.3) * (0.25 + 1.1 * diffuse);
    vec3 ember = vec3(1.0, 0.32, 0.18) * (0.7 + 0.3 * jitter.z);
    float travelling = climb * (1.0 - climb) * 4.0;
    vec3 colour = mix(ember * 0.6, stone, smoothstep(0.6, 1.0, climb));
    colour += ember * travelling * 0.8;
    float glow = 0.15 + travelling * 1.2;

    Positions[i] = vec4(position, present ? 0.7 + 0.5 * travelling : 0.0);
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
