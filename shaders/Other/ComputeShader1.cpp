#version 430
// The show's particles during its first 20 s. The particles first draw the contour curves as a title
// facing the camera (the curve texture's scattered texels become a field of stars behind it), then
// loosen into a cloud turning in the curl field, and from 10 s on build the first mesh, turning slowly,
// with one particle in ten left as a faint outer shell. Each particle flies on a critically damped
// spring stirred by the curl field.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (drawn straight as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, y the formation, z the clock of the last pass, w the clock
//              at which the particle last changed formation.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT"); anything else (fresh buffers after a load or a reload) starts the particle again at rest
// in its formation of the moment.
// Images (written only): 0 position, 1 velocity and speed, 2 colour rgb with glow in a.
//
// The grid need not be a multiple of the 16 x 16 work group, nor the dispatch as wide as the grid: each
// invocation walks the particles with the stride of the whole dispatch, so every particle moves.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 0) uniform writeonly image2D PositionImage;
layout(rgba32f, binding = 1) uniform writeonly image2D MotionImage;
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;      // the scene time
uniform float DeltaT;
uniform float Invocation; // grid width
uniform float PosX;
uniform float PosY;

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;       // set 0
uniform sampler2D SuperOriginalPositionTexture;  // set 0 again: the outer shell
uniform sampler2D OriginalColorTexture;
uniform sampler2D OriginalUVTexture;             // set 0's surface direction (x, y)
uniform sampler2D OriginalPositionTextureP0;     // contour curves, 1600 x 1600
uniform sampler2D StoneTexture2;                 // the current video frame (blue, green, red)

const float kValidMark = 7531.0;
const float kBeatsPerSecond = 130.0 / 60.0;
const float kPi = 3.14159265;

// Formations.
const int kTitle = 0;   // the contour curves facing the camera, stars behind
const int kCloud = 1;   // a loose cloud turning in the flow
const int kMesh = 2;    // set 0

int FormationAt(float s) {
    if (s < 7.5) return kTitle;
    if (s < 10.0) return kCloud;
    return kMesh;
}

uint Hash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float Random01(uint i, uint salt) { return float(Hash(i * 0x9E3779B9u + salt) & 0xFFFFFFu) / 16777216.0; }

vec3 RandomUnitVector(uint i, uint salt) {
    float z = Random01(i, salt) * 2.0 - 1.0;
    float a = Random01(i, salt + 17u) * 2.0 * kPi;
    float r = sqrt(max(1.0 - z * z, 0.0));
    return vec3(r * cos(a), r * sin(a), z);
}

mat3 RotationY(float a) {
    float c = cos(a), s = sin(a);
    return mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);
}

// A soft, saturated palette over 0..1 (cosine gradient).
vec3 Palette(float x, vec3 phase) { return 0.5 + 0.5 * cos(2.0 * kPi * (x + phase)); }

vec3 VideoColour(vec2 uv) {
    // The frame's first row is the picture's top, and its bytes are blue, green, red.
    return textureLod(StoneTexture2, vec2(uv.x, 1.0 - uv.y), 0.0).bgr;
}

float Luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 Flow(vec3 p, float clock) {
    vec3 q = p * 0.06 + vec3(0.31, clock * 0.011, 0.57);
    vec3 f = textureLod(CurlTexture, q, 0.0).xyz;
    return f / (length(f) + 0.35);
}

struct Place {
    vec3 position;
    vec3 colour;
    float glow;
    float size;
};

Place FormationPlace(int formation, uint i, ivec2 c, float width, float s, float pulse) {
    Place place;
    place.glow = 0.25;
    place.size = 1.0;
    if (formation == kTitle) {
        ivec2 cc = ivec2(int(i % 1600u), int(i / 1600u));
        vec2 cp = texelFetch(OriginalPositionTextureP0, cc, 0).xy;
        if (max(abs(cp.x), abs(cp.y)) > 2.0) {
            place.position = vec3(cp.x * 0.3, cp.y * 0.3, -12.0 - Random01(i, 3u) * 20.0);
            place.colour = vec3(0.55, 0.6, 0.8) * pow(Random01(i, 5u), 3.0);
            place.glow = Random01(i, 6u) > 0.97 ? 1.5 : 0.1;
            place.size = 0.9;
        } else {
            float layer = float(cc.y % 12);
            float drift = 0.03 * sin(s * 1.3 + layer);
            place.position = vec3(cp.x * 1.45, cp.y * 1.45 + drift, -layer * 0.03);
            vec2 uv = vec2(0.5 + cp.x * 0.28, 0.5 + cp.y * 0.5);
            vec3 gold = mix(vec3(1.0, 0.78, 0.45), vec3(0.55, 0.75, 1.0), layer / 12.0);
            place.colour = mix(gold, VideoColour(uv) * 1.3, 0.35) * (1.0 - layer * 0.05);
            place.glow = 0.45 + pulse * 0.4;
        }
    } else if (formation == kCloud) {
        vec3 direction = RandomUnitVector(i, 31u);
        float radius = 1.2 + pow(Random01(i, 33u), 0.5) * 1.6;
        place.position = RotationY(s * 0.4) * (direction * radius * vec3(1.4, 0.8, 1.0));
        place.colour = Palette(Random01(i, 35u) * 0.3 + direction.y * 0.2, vec3(0.5, 0.6, 0.75)) * 0.8;
        place.glow = 0.3 + pulse * 0.5;
    } else {
        bool shell = i % 10u == 0u;
        vec4 p = shell ? texelFetch(SuperOriginalPositionTexture, c, 0) : texelFetch(OriginalPositionTexture, c, 0);
        vec3 k = texelFetch(OriginalColorTexture, c, 0).rgb;
        vec2 normalXY = texelFetch(OriginalUVTexture, c, 0).xy;
        vec3 point = p.xyz * (shell ? 1.12 : 1.0) * (1.0 + pulse * 0.03);
        place.position = RotationY((s - 10.0) * 0.15) * point;
        float light = 0.65 + 0.35 * clamp(normalXY.x + normalXY.y, 0.0, 1.0);
        place.colour = shell ? vec3(0.35, 0.5, 0.8) * 0.5 : k * light;
        place.glow = shell ? 0.6 : 0.2 + pulse * 0.3;
        place.size = shell ? 0.8 : 1.0;
    }
    return place;
}

void MoveParticle(uint i, uint gridWidth) {
    float width = float(gridWidth);
    ivec2 c = ivec2(int(i % gridWidth), int(i / gridWidth));
    float dt = max(DeltaT, 0.0);
    float clock = ttime;
    float s = ttime;
    float beat = clock * kBeatsPerSecond;
    float pulse = exp(-fract(beat) * 5.0) * (mod(floor(beat), 4.0) == 0.0 ? 1.0 : 0.55);

    float order = textureLod(VoronoiTexture, (vec2(c) + 0.5) / width, 0.0).r;
    float delay = fract(order * 3.7) * 0.7 + Random01(i, 1u) * 0.3;
    int formation = FormationAt(s + 1.3 * (1.0 - delay));

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    bool valid = state.x == kValidMark && abs(state.z - (clock - dt)) <= 1e-3 + clock * 1e-5 &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) &&
                 !any(isinf(velocity));
    if (!valid) {
        position = FormationPlace(formation, i, c, width, s, 0.0).position;
        velocity = vec3(0.0);
        state = vec4(kValidMark, float(formation), clock, clock - 10.0);
    }
    if (int(state.y) != formation) {
        velocity += (RandomUnitVector(i, 11u) * 1.2 + Flow(position, clock) * 2.5) * (0.6 + Random01(i, 13u));
        state.y = float(formation);
        state.w = clock;
    }

    Place place = FormationPlace(formation, i, c, width, s, pulse);
    float sinceChange = max(clock - state.w, 0.0);
    float unrest = exp(-sinceChange * 1.4) + (formation == kCloud ? 0.6 : 0.0);

    vec3 flow = Flow(position, clock);
    velocity += flow * dt * (0.4 + unrest * 5.0);
    vec3 target = place.position + flow * (formation == kCloud ? 0.5 : 0.015);

    float omega = 2.6 + Random01(i, 21u) * 1.4;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    float speed = length(velocity);
    float heat = clamp(speed * 0.35, 0.0, 1.0);
    vec3 colour = mix(place.colour, vec3(1.0, 0.62, 0.32) * (0.6 + place.glow), heat * 0.6);
    // The show opens out of black.
    float fade = smoothstep(0.0, 1.2, clock);
    colour *= fade;
    float glow = (place.glow + heat * 0.8) * fade;

    Positions[i] = vec4(position, place.size);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, state.y, clock, state.w);
    imageStore(PositionImage, c, vec4(position, 1.0));
    imageStore(MotionImage, c, vec4(velocity, speed));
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
