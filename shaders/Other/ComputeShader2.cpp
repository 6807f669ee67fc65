#version 430
// The show's particles from 20 s to the end. Every particle of the square grid ("Invocation" texels
// wide) flies, on a critically damped spring stirred by the curl field, to its place in the formation
// of the moment: the eight meshes, the contour curves and the video, as a wall, a floor and a collage.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (drawn straight as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, y the formation, z the clock of the last pass, w the clock
//              at which the particle last changed formation.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT"); anything else (fresh buffers after a load or a reload, another program's turn) starts the
// particle again from a defined position at rest.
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

uniform float ttime;      // the formation clock: the scene time, running back from 33 over the last 21 s
uniform float ttime2;     // the scene time itself
uniform float DeltaT;
uniform float Invocation; // grid width
uniform float PosX;
uniform float PosY;

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;   // set 0
uniform sampler2D OriginalColorTexture;
uniform sampler2D OriginalPositionTexture1;
uniform sampler2D OriginalColorTexture1;
uniform sampler2D OriginalPositionTexture2;
uniform sampler2D OriginalColorTexture2;
uniform sampler2D OriginalPositionTexture3;
uniform sampler2D OriginalColorTexture3;
uniform sampler2D OriginalPositionTexture4;
uniform sampler2D OriginalColorTexture4;
uniform sampler2D OriginalPositionTexture5;
uniform sampler2D OriginalColorTexture5;
uniform sampler2D OriginalPositionTexture6;
uniform sampler2D OriginalColorTexture6;
uniform sampler2D OriginalPositionTexture7;
uniform sampler2D OriginalColorTexture7;
uniform sampler2D OriginalPositionTextureP0; // contour curves, 1600 x 1600
uniform sampler2D StoneTexture2;             // the current video frame (blue, green, red)

const float kValidMark = 7531.0;
const float kBeatsPerSecond = 130.0 / 60.0;
const float kPi = 3.14159265;

// Formations.
const int kSet0 = 0;          // 0 to 7: the particle sets of the eight meshes
const int kCurveFloor = 8;    // the contour curves laid out on the floor, seen from above
const int kVideoFloor = 9;    // the video as a floor of particles, seen from above
const int kVideoWall = 10;    // the video as a relief wall facing the camera's pull-back
const int kShards = 11;       // set 0 broken into cells that drift apart on the beat
const int kCollage = 12;      // all eight sets side by side on a turning ring

// The formation at formation clock s: the camera's shots in order.
int FormationAt(float s) {
    if (s < 34.0) return 1;
    if (s < 40.0) return 2;
    if (s < 45.5) return kCurveFloor;
    if (s < 51.0) return 3;
    if (s < 54.5) return kVideoFloor;
    if (s < 67.5) return 4;
    if (s < 81.0) return 5;
    if (s < 99.0) return kVideoWall;
    if (s < 111.0) return 6;
    if (s < 134.0) return 7;
    if (s < 146.0) return kShards;
    return kCollage;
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

void SetTexel(int set, ivec2 c, out vec3 position, out vec3 colour) {
    vec4 p, k;
    switch (set) {
        case 0: p = texelFetch(OriginalPositionTexture, c, 0); k = texelFetch(OriginalColorTexture, c, 0); break;
        case 1: p = texelFetch(OriginalPositionTexture1, c, 0); k = texelFetch(OriginalColorTexture1, c, 0); break;
        case 2: p = texelFetch(OriginalPositionTexture2, c, 0); k = texelFetch(OriginalColorTexture2, c, 0); break;
        case 3: p = texelFetch(OriginalPositionTexture3, c, 0); k = texelFetch(OriginalColorTexture3, c, 0); break;
        case 4: p = texelFetch(OriginalPositionTexture4, c, 0); k = texelFetch(OriginalColorTexture4, c, 0); break;
        case 5: p = texelFetch(OriginalPositionTexture5, c, 0); k = texelFetch(OriginalColorTexture5, c, 0); break;
        case 6: p = texelFetch(OriginalPositionTexture6, c, 0); k = texelFetch(OriginalColorTexture6, c, 0); break;
        default: p = texelFetch(OriginalPositionTexture7, c, 0); k = texelFetch(OriginalColorTexture7, c, 0); break;
    }
    position = p.xyz;
    colour = k.rgb;
}

// Where set 0 stood when the first program handed over at 20 s (its slow turn at that moment).
vec3 FirstProgramHandOver(ivec2 c) {
    vec3 p, k;
    SetTexel(0, c, p, k);
    return RotationY((20.0 - 10.0) * 0.15) * p;
}

struct Place {
    vec3 position;
    vec3 colour;
    float glow;
    float size;
};

Place FormationPlace(int formation, uint i, ivec2 c, float width, float s, float beat, float pulse) {
    Place place;
    place.glow = 0.25;
    place.size = 1.0;
    if (formation <= 7) {
        vec3 p, k;
        SetTexel(formation, c, p, k);
        float spin = s * (formation == 6 ? 0.05 : 0.11) + float(formation) * 0.9;
        float scale = formation == 6 ? 2.1 : 1.0;
        // Each set breathes outwards on the beat.
        p *= scale * (1.0 + pulse * 0.035);
        place.position = RotationY(spin) * p;
        vec3 tint = Palette(float(formation) * 0.137 + p.y * 0.08, vec3(0.0, 0.33, 0.67));
        place.colour = mix(k, k * tint * 1.6, 0.45);
        place.glow = 0.2 + pulse * 0.35 + Luminance(k) * 0.3;
    } else if (formation == kCurveFloor) {
        ivec2 cc = ivec2(int(i % 1600u), int(i / 1600u));
        vec2 cp = texelFetch(OriginalPositionTextureP0, cc, 0).xy;
        if (max(abs(cp.x), abs(cp.y)) > 2.0) {
            // The scattered texels of the curve texture: dust far below the curves.
            place.position = vec3(-cp.y * 0.3, -3.0 - Random01(i, 3u) * 1.5, -cp.x * 0.3);
            place.colour = vec3(0.25, 0.3, 0.45) * Random01(i, 5u);
            place.size = 0.8;
            place.glow = 0.1;
        } else {
            float layer = float(cc.y % 16);
            float r = length(cp);
            float ripple = 0.35 * sin(r * 9.0 - s * 2.6) * (0.5 + pulse);
            // Seen from above: screen right is world -z, screen up is world -x.
            place.position = vec3(-cp.y * 14.0, layer * 0.07 + ripple, -cp.x * 14.0);
            place.colour = Palette(r * 0.7 + layer * 0.01 + s * 0.04, vec3(0.1, 0.25, 0.45)) * (0.55 + layer * 0.03);
            place.glow = 0.35 + pulse * 0.5;
        }
    } else if (formation == kVideoFloor || formation == kVideoWall) {
        vec2 uv = (vec2(c) + 0.5) / width;
        vec3 video = VideoColour(uv);
        float lum = Luminance(video);
        if (formation == kVideoFloor) {
            place.position = vec3(-(uv.y - 0.5) * 27.0, lum * 2.0 - 1.5, -(uv.x - 0.5) * 48.0);
            place.size = 1.3;
        } else {
            float wave = 0.25 * sin(uv.x * 9.0 + s * 0.8) * sin(uv.y * 7.0 - s * 0.5);
            place.position = vec3((uv.x - 0.5) * 24.0, (uv.y - 0.5) * 13.5, lum * 1.6 - 0.6 + wave);
            place.size = 1.25;
        }
        place.colour = video * 1.15;
        place.glow = lum * lum * 1.2 + pulse * 0.2;
    } else if (formation == kShards) {
        vec3 p, k;
        SetTexel(0, c, p, k);
        float cell = textureLod(VoronoiTexture, (vec2(c) + 0.5) / width, 0.0).r;
        uint cellId = uint(cell * 4096.0);
        vec3 direction = RandomUnitVector(cellId, 101u);
        float apart = 0.25 + 0.25 * sin(s * 0.7) + pulse * 0.18;
        mat3 turn = RotationY(s * 0.08);
        place.position = turn * (p * 1.1 + direction * apart * (0.6 + Random01(cellId, 7u)));
        place.colour = mix(k, Palette(Random01(cellId, 9u), vec3(0.55, 0.4, 0.2)), 0.35);
        place.glow = 0.25 + pulse * 0.6;
    } else {
        // The collage: every eighth particle belongs to one set, each set on its own seat of a ring.
        int set = int(i % 8u);
        vec3 p, k;
        SetTexel(set, c, p, k);
        float angle = float(set) * kPi * 0.25 + s * 0.12;
        vec3 seat = vec3(sin(angle) * 2.6, 0.35 * sin(s * 0.6 + float(set)), cos(angle) * 2.6);
        place.position = seat + RotationY(s * 0.3 + float(set)) * p * 0.42;
        place.colour = k * (0.8 + 0.4 * Palette(float(set) / 8.0, vec3(0.0, 0.33, 0.67)));
        place.glow = 0.3 + pulse * 0.4;
        place.size = 1.1;
    }
    return place;
}

vec3 Flow(vec3 p, float clock) {
    vec3 q = p * 0.06 + vec3(0.31, clock * 0.011, 0.57);
    vec3 f = textureLod(CurlTexture, q, 0.0).xyz;
    return f / (length(f) + 0.35);
}

void MoveParticle(uint i, uint gridWidth) {
    float width = float(gridWidth);
    ivec2 c = ivec2(int(i % gridWidth), int(i / gridWidth));
    float dt = max(DeltaT, 0.0);
    float clock = ttime2;
    float s = ttime;
    float beat = clock * kBeatsPerSecond;
    float pulse = exp(-fract(beat) * 5.0) * (mod(floor(beat), 4.0) == 0.0 ? 1.0 : 0.55);

    // Each particle changes formation a little ahead of the shot, in an order that sweeps over
    // the grid cell by cell, so formations dissolve and build up in waves.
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
        position = clock < 21.0 ? FirstProgramHandOver(c) : FormationPlace(formation, i, c, width, s, beat, 0.0).position;
        velocity = vec3(0.0);
        state = vec4(kValidMark, float(formation), clock, clock - 10.0);
    }
    if (int(state.y) != formation) {
        // Leaving a formation: a burst outwards along the flow.
        velocity += (RandomUnitVector(i, 11u) * 1.6 + Flow(position, clock) * 2.5) * (0.6 + Random01(i, 13u));
        state.y = float(formation);
        state.w = clock;
    }

    Place place = FormationPlace(formation, i, c, width, s, beat, pulse);
    float sinceChange = max(clock - state.w, 0.0);
    float unrest = exp(-sinceChange * 1.4);

    // The end: the last formation loosens and drifts off with the flow.
    float ending = smoothstep(168.0, 175.5, clock);

    vec3 flow = Flow(position, clock);
    velocity += flow * dt * (0.4 + unrest * 5.0 + ending * 6.0);
    vec3 target = place.position + flow * (0.015 + ending * 1.5);

    // Critically damped spring towards the target, exact for any step, so large fixed steps stay stable.
    float omega = mix(2.6 + Random01(i, 21u) * 1.4, 0.25, ending);
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    float speed = length(velocity);
    float heat = clamp(speed * 0.35, 0.0, 1.0);
    vec3 colour = mix(place.colour, vec3(1.0, 0.62, 0.32) * (0.6 + place.glow), heat * 0.6);
    float fade = 1.0 - ending * 0.85;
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
