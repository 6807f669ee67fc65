#version 430
// The walker's shadow. The second walk cycle (a frame ahead, at 29 frames a second) is cast along the
// evening light onto the island's ground (y -1.55) as a long shadow of dark particles that gathers
// with the figure and is blown away with it. The walker's frames stand on y 0; the figure walks on the
// island.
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
const float kValidMark = 7019.0;
const float kGround = -1.53;
// Towards the light, low over the island from behind the camera's right.
const vec3 kToLight = vec3(0.62, 0.42, -0.3);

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
    vec3 jitter = Random3(i, 9u);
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

    // The figure's point cast onto the ground along the light.
    vec3 onGround = source.xyz - kToLight * ((source.y - kGround) / kToLight.y);
    source.xyz = present ? onGround : source.xyz;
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

    // Darker near the feet, softer far along the shadow.
    float along = clamp(length(source.xz) * 0.2, 0.0, 1.0);
    vec3 wood = textureLod(StoneTexture2, source.xz * 0.3, 0.0).rgb;
    vec3 body = mix(vec3(0.012, 0.014, 0.022), wood * 0.05, 0.3) + vec3(0.03, 0.035, 0.05) * along;
    float rim = 0.0;
    vec3 ash = vec3(0.05, 0.05, 0.07);
    vec3 colour = mix(vec3(0.3, 0.35, 0.5) * 0.4, body, gather);
    colour = mix(colour, ash, blown);
    float fade = 1.0 - smoothstep(0.5, 1.0, blown * (0.7 + 0.3 * jitter.y) + max(clock - blowAt - 1.5, 0.0) * 0.3);
    float glow = 0.0;
    float size = present ? (0.75 + 0.25 * gather) * step(0.01, fade) : 0.0;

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
