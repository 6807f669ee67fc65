#version 430
// The opening cloud. The particles hold the plane with its raised letters, breathing with a slow
// shimmer; from 3 s on the plane tears apart from left to right in the order of the Voronoi cells and
// each particle is carried off by the curl field towards the camera and up, cooling from the wood's
// warm colour to a pale blue as it fades out before 10.8 s.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (0 hides the particle; drawn as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, z the clock of the last pass.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step);
// anything else starts the particle again on the plane. Image 2 (written only): colour rgb with glow
// in a.
//
// Every invocation walks the particles with the stride of the whole dispatch, so every particle of the
// grid moves whatever the dispatch size.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;        // the mouse's height: tilts the drift

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;  // the plane's surface points
uniform sampler2D OriginalColorTexture;
uniform sampler2D OriginalUVTexture;        // the normal's x and y
uniform sampler2D StoneTexture2;            // wood

const float kValidMark = 6151.0;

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
    vec3 q = fract(p * 0.09 + vec3(0.41, clock * 0.017, 0.23));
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
    vec3 jitter = Random3(i, 3u);
    vec4 source = texelFetch(OriginalPositionTexture, c, 0);
    vec4 tint = texelFetch(OriginalColorTexture, c, 0);
    vec2 nxy = texelFetch(OriginalUVTexture, c, 0).xy;
    bool present = dot(source.xyz, source.xyz) > 0.0 || dot(tint.rgb, tint.rgb) > 0.0;

    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / float(gridWidth))), 0).r;
    // The tear runs across the plane from its left edge (x -1.6) to its right (1.6) between 3 and 7 s.
    float tearAt = 3.0 + clamp((source.x + 1.6) / 3.2, 0.0, 1.0) * 4.0 + fract(order * 7.1) * 0.8;
    float loose = clamp((clock - tearAt) * 0.7, 0.0, 1.0);

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    vec3 shimmer = vec3(0.0, 0.0, 0.015 * sin(clock * 2.0 + source.x * 3.0 + source.y * 2.0));
    position = valid ? position : source.xyz + shimmer;
    velocity = valid ? velocity : vec3(0.0);

    vec3 flow = Flow(position, clock);
    vec3 drift = vec3(0.15 + 0.6 * jitter.x, 0.35 + 0.1 * PosY + 0.5 * jitter.y, 0.55 + 0.5 * jitter.z);
    velocity += (flow * 4.0 + drift * 1.5) * dt * loose * (1.0 + jitter.y * 0.4);
    velocity *= exp(-0.6 * dt);
    // Held on the plane by a stiff spring until the tear reaches it.
    float hold = 1.0 - loose;
    vec3 target = source.xyz + shimmer;
    vec3 pull = (target - position) * 9.0 * hold;
    velocity += pull * dt;
    velocity *= mix(1.0, exp(-6.0 * dt), hold);
    position += velocity * dt;

    vec3 n = normalize(vec3(nxy, tint.a) + vec3(0.0, 0.0, 1e-4));
    float light = 0.25 + 0.85 * max(dot(n, normalize(vec3(-0.3, 0.5, 0.8))), 0.0);
    vec3 wood = textureLod(StoneTexture2, source.xy * 0.4 + 0.5, 0.0).rgb;
    vec3 warm = mix(tint.rgb, wood, 0.55) * light;
    vec3 cold = vec3(0.55, 0.75, 1.0) * (0.5 + 0.5 * jitter.z);
    float age = clamp(clock - tearAt, 0.0, 6.0);
    vec3 colour = mix(warm, cold, smoothstep(0.0, 2.5, age));
    float fade = smoothstep(0.0, 1.0, clock) * (1.0 - smoothstep(0.8, 2.6 + jitter.x, age)) *
                 (1.0 - smoothstep(9.6, 10.7, clock));
    float glow = 0.15 + loose * 0.8 * (1.0 - smoothstep(0.0, 3.0, age));

    Positions[i] = vec4(position, present && fade > 0.002 ? 0.9 + loose * 0.4 : 0.0);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, 0.0, clock, 0.0);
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
