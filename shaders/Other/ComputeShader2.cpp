#version 430
// The show's particles from 20 s to the end. Every particle of the square grid ("Invocation" texels
// wide) flies, on a critically damped spring stirred by the curl field, to its place in the formation
// of the moment: the eight meshes, the contour curves and the video, as a floor and as a wall, the
// first mesh broken into cells, and a ring of eight copies of each mesh in turn.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (drawn straight as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, y the formation, z the clock of the last pass, w the clock
//              at which the particle last changed formation.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step; the
// formation, worked out from the clocks, is the one the first eye's pass stored, so its change time
// stays); anything else (fresh buffers after a load or a reload) starts the particle again at rest on
// a defined position.
// Image 2 (written only): colour rgb with glow in a. Image 0 is not written: the points are drawn
// straight from binding 4, so nothing reads a second copy of the positions.
//
// The mesh sets are read as the layers of two array textures, positions ("ParticleSets", layer k =
// set k; the fourth value is the mesh group number, not read) and colours ("ParticleSetColours", the
// set's colour texture: rgb, and the normal's z in a, not read), so a particle reads its own set in
// two fetches whichever set it is on. The scene binds the sets one by one too
// ("OriginalPositionTexture", "OriginalPositionTexture1" to 7 and the colour textures); this program
// does not read those.
//
// The grid need not be a multiple of the 16 x 16 work group, nor the dispatch as wide as the grid: each
// invocation walks the particles with the stride of the whole dispatch, so every particle moves.
//
// Cost: the software rasteriser runs both sides of every branch, so the program reads each texture
// once per particle, works out every kind of formation once and selects; it divides no integers
// (the rasteriser does those lane by lane).
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;      // the formation clock: the scene time, running back from 33 over the last 21 s
uniform float ttime2;     // the scene time itself
uniform float DeltaT;
uniform float Invocation; // grid width

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2DArray ParticleSets;         // the eight sets' positions, layer k = set k
uniform sampler2DArray ParticleSetColours;   // and their colours
uniform sampler2D OriginalPositionTextureP0; // contour curves, 1600 x 1600
uniform sampler2D StoneTexture2;             // the current video frame (blue, green, red)

const float kValidMark = 7531.0;
const float kBeatsPerSecond = 130.0 / 60.0;

// Formations: 0 to 7 the particle sets of the eight meshes, then these.
const int kCurveFloor = 8;    // the contour curves laid out on the floor, seen from above
const int kVideoFloor = 9;    // the video as a floor of particles, seen from above
const int kVideoWall = 10;    // the video as a relief wall facing the camera's pull-back
const int kShards = 11;       // set 0 broken into cells that drift apart on the beat
const int kRing = 12;         // eight copies of one set on a turning ring, the set changing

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
    return kRing;
}

uint Hash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Three values in [-1, 1] from one hash.
vec3 Random3(uint i, uint salt) {
    uint h = Hash(i * 0x9E3779B9u + salt);
    return vec3(uvec3(h & 1023u, (h >> 10) & 1023u, (h >> 20) & 1023u)) / 511.5 - 1.0;
}

vec3 TurnY(vec3 p, float a) {
    float c = cos(a), s = sin(a);
    return vec3(c * p.x + s * p.z, p.y, c * p.z - s * p.x);
}

float Luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// A tint per set, so that sets modelled in similar colours still read apart.
vec3 SetTint(int set) {
    vec3 tint = vec3(1.0, 0.85, 0.7);
    tint = set == 1 ? vec3(1.05, 0.8, 0.95) : tint;
    tint = set == 2 ? vec3(0.8, 0.9, 1.15) : tint;
    tint = set == 3 ? vec3(0.9, 1.1, 0.95) : tint;
    tint = set == 4 ? vec3(1.15, 0.9, 0.7) : tint;
    tint = set == 5 ? vec3(0.75, 1.0, 1.1) : tint;
    tint = set == 6 ? vec3(1.1, 0.95, 1.0) : tint;
    tint = set == 7 ? vec3(1.2, 1.0, 0.75) : tint;
    return tint;
}

// Set `set`'s point and colour at texel c.
vec4 SetTexel(int set, ivec2 c) { return texelFetch(ParticleSets, ivec3(c, set), 0); }
vec3 SetColour(int set, ivec2 c) { return texelFetch(ParticleSetColours, ivec3(c, set), 0).rgb; }

struct Place {
    vec3 position;
    vec3 colour;
    float glow;
    float size;
};

// The place of particle i in formation f at formation clock s.
Place FormationPlace(int f, uint i, ivec2 c, float width, float s, float pulse, vec3 jitter, float order) {
    // Mesh sets, also under the cells (set 0) and on the ring (runs of 16 particles share a seat).
    int ringSet = int(floor(s / (4.0 / kBeatsPerSecond))) % 8;
    int set = f <= 7 ? f : (f == kRing ? ringSet : 0);
    vec4 texel = SetTexel(set, c);
    float scale = f == 6 ? 2.1 : (f == kShards ? 1.1 : (f == kRing ? 0.42 : 1.0));
    float spin = f <= 7 ? s * (f == 6 ? 0.05 : 0.11) + float(f) * 0.9 : s * (f == kRing ? 0.3 : 0.08);
    vec3 cellDirection = Random3(uint(order * 4096.0), 101u);
    float apart = 0.3 + 0.25 * sin(s * 0.7) + pulse * 0.18;
    float seat = float((i >> 4) & 7u) * 0.7853982 + s * 0.12;
    vec3 offset = f == kShards ? cellDirection * apart
                               : (f == kRing ? vec3(sin(seat) * 2.6, 0.35 * sin(s * 0.6 + seat), cos(seat) * 2.6)
                                             : vec3(0.0));
    vec3 meshPoint = TurnY(texel.xyz * scale * (1.0 + pulse * 0.035) + jitter * 0.012 + offset, spin);
    vec3 meshColour = SetColour(set, c) * SetTint(set) * (0.8 + 0.45 * jitter.x * jitter.y);
    float meshGlow = 0.18 + pulse * (f == kShards ? 0.7 : 0.3) + max(jitter.z - 0.9, 0.0) * 8.0;

    // The contour curves on the floor, seen from above (screen right is world -z, screen up world -x);
    // the curve texture's scattered texels become dust far below them.
    uint curveRow = i / 1600u;  // by a constant: a multiplication
    vec2 cp = texelFetch(OriginalPositionTextureP0, ivec2(int(i - curveRow * 1600u), int(curveRow)), 0).xy;
    float layer = float(curveRow & 15u);
    float r = length(cp);
    bool dust = max(abs(cp.x), abs(cp.y)) > 2.0;
    float ripple = 0.35 * sin(r * 9.0 - s * 2.6) * (0.5 + pulse);
    vec3 curvePoint = dust ? vec3(-cp.y * 0.3, -3.0 - jitter.y * 0.8, -cp.x * 0.3)
                           : vec3(-cp.y * 20.0, layer * 0.1 + ripple, -cp.x * 20.0) + jitter * 0.03;
    float band = fract(r * 0.7 + layer * 0.013 + s * 0.04);
    vec3 lines = mix(mix(vec3(0.15, 0.45, 1.0), vec3(0.55, 0.95, 1.0), band),
                     mix(vec3(1.0, 0.45, 0.18), vec3(1.0, 0.85, 0.5), band),
                     smoothstep(0.3, 0.7, fract(r * 0.35 + s * 0.05))) * (0.6 + layer * 0.03);
    vec3 curveColour = dust ? vec3(0.25, 0.3, 0.45) * (0.5 + 0.5 * jitter.x) : lines;

    // The video as a floor seen from above, or as a relief wall. The frame's first row is the
    // picture's top, and its bytes are blue, green, red.
    vec2 uv = (vec2(c) + 0.5) / width;
    vec3 video = textureLod(StoneTexture2, vec2(uv.x, 1.0 - uv.y), 0.0).bgr;
    float lum = Luminance(video);
    float wave = 0.25 * sin(uv.x * 9.0 + s * 0.8);
    vec3 videoPoint = f == kVideoFloor ? vec3(-(uv.y - 0.5) * 27.0, lum * 2.0 - 1.5 + wave, -(uv.x - 0.5) * 48.0)
                                       : vec3((uv.x - 0.5) * 24.0, (uv.y - 0.5) * 13.5, lum * 1.6 - 0.6 + wave);

    Place place = Place(meshPoint, meshColour, meshGlow, f == kRing ? 1.1 : 1.0);
    place = f == kCurveFloor ? Place(curvePoint, curveColour, dust ? 0.1 : 0.35 + pulse * 0.5, dust ? 0.8 : 1.0)
                             : place;
    place = f == kVideoFloor || f == kVideoWall
                ? Place(videoPoint + jitter * 0.01, video * (1.05 + 0.2 * jitter.x), lum * lum * 1.2 + pulse * 0.2, 1.3)
                : place;
    return place;
}

// The curl field around p, nearest texel (a filtered read costs eight).
vec3 Flow(vec3 p, float clock) {
    vec3 q = fract(p * 0.06 + vec3(0.31, clock * 0.011, 0.57));
    vec3 f = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
    return f / (length(f) + 0.35);
}

// Particle i's texel in a grid `gridWidth` texels wide, by float division: the quotient is off by at
// most one for grids up to 4096 wide and is corrected.
ivec2 GridTexel(uint i, uint gridWidth) {
    int w = int(gridWidth);
    int row = int((float(i) + 0.5) / float(gridWidth));
    int column = int(i) - row * w;
    row += column >= w ? 1 : (column < 0 ? -1 : 0);
    return ivec2(int(i) - row * w, row);
}

void MoveParticle(uint i, uint gridWidth) {
    float width = float(gridWidth);
    ivec2 c = GridTexel(i, gridWidth);
    float dt = max(DeltaT, 0.0);
    float clock = ttime2;
    float s = ttime;
    float beat = clock * kBeatsPerSecond;
    float pulse = exp(-fract(beat) * 5.0) * (mod(floor(beat), 4.0) == 0.0 ? 1.0 : 0.55);
    vec3 jitter = Random3(i, 1u);

    // Each particle changes formation a little ahead of the shot, in an order that sweeps over the
    // grid cell by cell, so formations dissolve and build up in waves.
    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / width)), 0).r;
    float delay = fract(order * 3.7) * 0.8 + (jitter.z * 0.5 + 0.5) * 0.2;
    int formation = FormationAt(s + 1.3 * (1.0 - delay));
    Place place = FormationPlace(formation, i, c, width, s, pulse, jitter, order);

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) &&
                 !any(isinf(velocity));
    // Before 21 s the first program has just handed over: start where its first mesh stood.
    vec3 start = clock < 21.0 ? TurnY(SetTexel(0, c).xyz, 1.5) : place.position;
    position = valid ? position : start;
    velocity = valid ? velocity : vec3(0.0);
    state = valid ? state : vec4(kValidMark, float(formation), clock, clock - 10.0);

    vec3 flow = Flow(position, clock);
    // Leaving a formation: a burst outwards along the flow.
    bool changed = int(state.y) != formation;
    velocity += changed ? (normalize(jitter + vec3(0.0, 0.001, 0.0)) * 1.6 + flow * 2.5) * (1.0 + 0.4 * jitter.x)
                        : vec3(0.0);
    state.w = changed ? clock : state.w;
    float unrest = exp(-max(clock - state.w, 0.0) * 1.4);

    // The end: the last formation loosens and drifts off with the flow.
    float ending = smoothstep(168.0, 175.5, clock);

    velocity += flow * dt * (0.4 + unrest * 5.0 + ending * 6.0);
    vec3 target = place.position + flow * (0.015 + ending * 1.5);

    // Critically damped spring towards the target, exact for any step, so large fixed steps stay
    // stable. The stiffness varies a little from particle to particle so that flights spread out.
    float omega = mix(3.3 + jitter.y * 0.7, 0.25, ending);
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    float heat = clamp(length(velocity) * 0.35, 0.0, 1.0);
    float fade = 1.0 - ending * 0.85;
    vec3 colour = mix(place.colour, vec3(1.0, 0.62, 0.32) * (0.6 + place.glow), heat * 0.6) * fade;
    float glow = (place.glow + heat * 0.8) * fade;

    Positions[i] = vec4(position, place.size);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, float(formation), clock, state.w);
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
