#version 430
// The rain. Drops fall through the picture; where they cross the recorded figure (the depth texture's
// foreground) they land on its surface, light up in the wood's warm colour and slide down it, pushed
// by the recording's optical flow, so the figure is drawn by the rain that strikes it. Between 15 and
// 23 s the drops gather into the heart-shaped message and let go of it again.
//
// "OriginalPositionTexture" is the recording: per texel flow x, flow y (one unit = 64 pixels per
// recorded frame) and depth / 256 (depth in millimetres; 0 outside the figure), image row 0 at the top.
// "YouLovePositionTexture" holds the message's surface points (1100 x 1100).
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (drawn as the vertex array);
//   binding 5: velocity xyz, w the time the drop has spent on the figure;
//   binding 6: state: x the validity mark, z the clock of the last pass.
// A record is valid when it carries the mark, a finite position and velocity and the clock of the pass
// before (the clock minus "DeltaT") or of this one (a second eye's pass, which moves the drop on by
// another step); anything else (fresh buffers after a load or a reload, a clock put back or scrubbed)
// starts the drop afresh.
// Image 2 (written only): colour rgb with glow in a.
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
uniform float PosY;        // the mouse's height: the wind

uniform sampler3D CurlTexture;
uniform sampler2D OriginalPositionTexture;  // the recording
uniform sampler2D YouLovePositionTexture;   // the message
uniform sampler2D StoneTexture2;            // wood

const float kValidMark = 6397.0;
// The picture the recording fills at depth 0: 2.6 x 2.15 units.
const vec2 kPicture = vec2(2.6, 2.15);
const float kTop = 1.35;
const float kBottom = -1.35;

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
    vec3 q = fract(p * 0.11 + vec3(0.61, clock * 0.02, 0.37));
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
    vec3 jitter2 = Random3(i, 23u);

    vec4 state = States[i];
    vec4 record = Positions[i];
    vec4 motion = Velocities[i];
    vec3 position = record.xyz;
    vec3 velocity = motion.xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    // A fresh drop starts somewhere on its fall, so the rain is under way from its first frame.
    vec3 start = vec3(jitter.x * kPicture.x * 0.55, mix(kBottom, kTop, jitter.y * 0.5 + 0.5), -0.7 + jitter.z * 0.25);
    position = valid ? position : start;
    velocity = valid ? velocity : vec3(0.0, -1.8 - jitter2.x * 0.5, 0.0);
    float landed = valid ? motion.w : 0.0;

    // The recording under the drop.
    vec2 uv = vec2(position.x / kPicture.x + 0.5, position.y / kPicture.y + 0.5);
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    ivec2 size = textureSize(OriginalPositionTexture, 0);
    vec3 recorded = texelFetch(OriginalPositionTexture, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).xyz;
    float millimetres = recorded.z * 256.0;
    bool figure = inside && millimetres > 200.0;
    float surface = -(millimetres * 0.001 - 1.7) * 0.8;

    // Falling, or sliding down the figure's surface with its motion.
    vec3 wind = vec3(0.12 * PosY, 0.0, 0.0);
    vec3 fall = vec3(0.0, -1.8 - jitter2.x * 0.5, 0.0) + wind;
    vec3 slide = vec3(recorded.x * 5.8, -recorded.y * 5.8 - 0.28, 0.0);
    vec3 want = figure ? slide : fall;
    velocity = mix(want, velocity, exp(-(figure ? 10.0 : 3.0) * dt));
    position += velocity * dt;
    position.z = figure ? mix(position.z, surface + 0.02, 1.0 - exp(-20.0 * dt)) : mix(position.z, -0.7 + jitter.z * 0.25, 1.0 - exp(-2.0 * dt));
    landed = figure ? landed + dt : max(landed - dt * 2.0, 0.0);

    // The message: between 15 and 23 s the drops are drawn to its points and let go again.
    float gather = smoothstep(15.0, 17.0, clock) * (1.0 - smoothstep(21.0, 23.0, clock));
    ivec2 m = ivec2(vec2(c) * (1100.0 / float(gridWidth)));
    vec4 heart = texelFetch(YouLovePositionTexture, m, 0);
    bool heartPoint = dot(heart.xyz, heart.xyz) > 0.0;
    vec3 toHeart = heart.xyz + Flow(heart.xyz, clock) * 0.02 - position;
    position += heartPoint ? toHeart * (1.0 - exp(-4.0 * gather * dt)) : vec3(0.0);

    // Back to the top once off the bottom or far out to the sides.
    bool gone = position.y < kBottom || abs(position.x) > kPicture.x * 0.75;
    position = gone ? vec3(jitter.x * kPicture.x * 0.55 + jitter2.z * 0.05, kTop + jitter2.y * 0.1, -0.7 + jitter.z * 0.25) : position;
    velocity = gone ? fall : velocity;
    landed = gone ? 0.0 : landed;

    vec3 wood = textureLod(StoneTexture2, vec2(uv.x * 1.3, uv.y * 0.5 + clock * 0.01), 0.0).rgb;
    float hit = clamp(landed * 3.0, 0.0, 1.0);
    vec3 rain = vec3(0.35, 0.5, 0.75) * (0.35 + 0.25 * jitter2.y);
    vec3 lit = mix(vec3(1.0, 0.82, 0.6), wood * 1.6, 0.45) * (0.8 + 0.4 * jitter2.z);
    vec3 colour = mix(rain, lit, hit);
    vec3 love = vec3(1.0, 0.35, 0.45) * (0.8 + 0.3 * jitter.y);
    float loveAmount = heartPoint ? gather * smoothstep(0.0, 0.5, 1.0 - length(toHeart)) : 0.0;
    colour = mix(colour, love, loveAmount);
    float glow = 0.05 + hit * 0.7 + loveAmount * 0.6;
    float fade = smoothstep(3.0, 4.5, clock) * (1.0 - smoothstep(25.5, 27.0, clock));

    Positions[i] = vec4(position, (0.7 + hit * 0.5 + loveAmount * 0.3) * step(0.002, fade));
    Velocities[i] = vec4(velocity, landed);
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
