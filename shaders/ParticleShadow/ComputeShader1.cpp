#version 430
// The walking figure. Each particle follows its sample of the current walker frame ("Original
// PositionTexture": every frame of the cycle has the same triangles, so a texel stays on the same spot
// of the body from frame to frame) on a stiff spring, stirred a little by the curl field. The figure
// gathers out of a wide drift of dust until -1.5 s, walks lit warm from the front with a cool rim,
// and from 20 s on is blown away to the right in the order of the Voronoi cells. The walker's frames
// stand on y 0; the figure walks on the island, whose top is at y -1.55.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, size w; binding 5: velocity; binding 6: state (x the validity mark, z the
//   clock of the last pass). A record is valid when it carries the mark and the clock of the pass
//   before (the clock minus "DeltaT") or of this one (a second eye's pass, which moves the particle on
//   by another step); anything else (fresh buffers) starts the particle again.
// Image 0 (written): position xyz, size w (0 hides the particle) - what the point program draws;
// image 2 (written): colour rgb with glow in a.
//
// Every invocation walks the particles with the stride of the whole dispatch, so every particle of the
// grid moves whatever the dispatch size.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 0) uniform writeonly image2D PositionImage;
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;        // the mouse's height: the wind's strength

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;  // the walker frame's samples
uniform sampler2D OriginalColorTexture;     // rgb colour, a the normal's z
uniform sampler2D OriginalUVTexture;        // the normal's x and y
uniform sampler2D StoneTexture2;            // wood

// Where the walker's frames are put: their feet (y 0) on the island's top.
const vec3 kOnIsland = vec3(0.0, -1.55, 0.0);
const float kValidMark = 7013.0;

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
    vec3 q = fract(p * 0.08 + vec3(0.27, clock * 0.015, 0.49));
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
    vec3 jitter = Random3(i, 5u);
    vec4 source = texelFetch(OriginalPositionTexture, c, 0);
    vec4 tint = texelFetch(OriginalColorTexture, c, 0);
    vec2 nxy = texelFetch(OriginalUVTexture, c, 0).xy;
    bool present = dot(source.xyz, source.xyz) > 0.0 || dot(tint.rgb, tint.rgb) > 0.0;
    source.xyz = present ? source.xyz + kOnIsland : source.xyz;
    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / float(gridWidth))), 0).r;
    float cell = fract(order * 4.3);

    float gather = smoothstep(0.0, 1.0, (clock + 4.5 - cell * 2.2) * 0.8);
    float blowAt = 20.0 + cell * 4.0 + jitter.x * 0.4;
    float blown = clamp((clock - blowAt) * 0.6, 0.0, 1.0);

    vec3 dust = source.xyz * 0.4 + jitter * vec3(3.0, 2.0, 6.0) + vec3(-1.0, 1.0, 0.0);
    vec3 target = mix(dust, source.xyz, gather);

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
    target += flow * (0.01 + (1.0 - gather) * 0.4);
    float omega = mix(3.0 + jitter.y, 26.0, gather) * (1.0 - blown);
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    // Blown off: the wind to the right (-z) and up, through the curl field.
    velocity += (flow * 2.0 + vec3(0.0, 0.4, -1.6 - 0.3 * PosY)) * dt * blown;
    position = omega > 0.0 ? target + (offset + change) * decay : position;
    position += velocity * dt * blown;

    vec3 n = normalize(vec3(nxy, tint.a) + vec3(1e-4, 0.0, 0.0));
    float front = max(dot(n, normalize(vec3(0.8, 0.45, 0.2))), 0.0);
    float rim = pow(1.0 - abs(n.x), 3.0);
    vec3 wood = textureLod(StoneTexture2, source.yz * 0.35, 0.0).rgb;
    vec3 body = mix(vec3(1.0, 0.8, 0.55), wood * 1.5, 0.35) * (0.3 + 1.2 * front) + vec3(0.4, 0.55, 0.9) * rim * 0.5;
    vec3 ash = vec3(1.0, 0.5, 0.25) * (0.5 + 0.5 * jitter.z);
    vec3 colour = mix(vec3(0.3, 0.35, 0.5) * 0.4, body, gather);
    colour = mix(colour, ash, blown);
    float fade = 1.0 - smoothstep(0.5, 1.0, blown * (0.7 + 0.3 * jitter.y) + max(clock - blowAt - 1.5, 0.0) * 0.3);
    float glow = 0.12 + rim * 0.35 + blown * 0.7;
    float size = present ? (1.0 + 0.4 * gather) * step(0.01, fade) : 0.0;

    Positions[i] = vec4(position, size);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, 0.0, clock, 0.0);
    imageStore(PositionImage, c, vec4(position, size));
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
