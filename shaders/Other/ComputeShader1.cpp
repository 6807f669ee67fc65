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
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step; the
// formation, worked out from the clock, is the one the first eye's pass stored, so its change time
// stays); anything else (fresh buffers after a load or a reload) starts the particle again at rest in
// its formation of the moment.
// Image 2 (written only): colour rgb with glow in a. Image 0 is not written: the points are drawn
// straight from binding 4, so nothing reads a second copy of the positions.
//
// The grid need not be a multiple of the 16 x 16 work group, nor the dispatch as wide as the grid: each
// invocation walks the particles with the stride of the whole dispatch, so every particle moves.
// Cost: the software rasteriser runs both sides of every branch, so the program reads each texture
// once per particle, works out every formation once and selects; it divides no integers (the
// rasteriser does those lane by lane).
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;      // the scene time
uniform float DeltaT;
uniform float Invocation; // grid width

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;       // set 0 (the scene binds it as the outer shell's
                                                 // "SuperOriginalPositionTexture" too: one read serves both)
uniform sampler2D OriginalColorTexture;
uniform sampler2D OriginalPositionTextureP0;     // contour curves, 1600 x 1600
uniform sampler2D StoneTexture2;                 // the current video frame (blue, green, red)

const float kValidMark = 7531.0;
const float kBeatsPerSecond = 130.0 / 60.0;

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

struct Place {
    vec3 position;
    vec3 colour;
    float glow;
    float size;
};

// The place of particle i in formation f at clock s.
Place FormationPlace(int f, uint i, ivec2 c, float s, float pulse, vec3 jitter) {
    // The title: contour curves facing the camera, copies of each curve stacked a little in depth;
    // the scattered texels become stars far behind.
    uint curveRow = i / 1600u;  // by a constant: a multiplication
    vec2 cp = texelFetch(OriginalPositionTextureP0, ivec2(int(i - curveRow * 1600u), int(curveRow)), 0).xy;
    float layer = float(curveRow % 12u);
    bool star = max(abs(cp.x), abs(cp.y)) > 2.0;
    vec3 titlePoint = star ? vec3(cp.x * 0.3, cp.y * 0.3, -12.0 - (jitter.z * 0.5 + 0.5) * 20.0)
                           : vec3(cp.x * 1.45, cp.y * 1.45 + 0.03 * sin(s * 1.3 + layer), -layer * 0.03) +
                                 jitter * 0.006;
    vec3 video = textureLod(StoneTexture2, vec2(0.5 + cp.x * 0.28, 0.5 - cp.y * 0.5), 0.0).bgr;
    vec3 gold = mix(vec3(1.0, 0.78, 0.45), vec3(0.55, 0.75, 1.0), layer / 12.0);
    vec3 titleColour = star ? vec3(0.55, 0.6, 0.8) * pow(jitter.x * 0.5 + 0.5, 3.0)
                            : mix(gold, video * 1.3, 0.35) * (1.0 - layer * 0.05);
    float titleGlow = star ? (jitter.y > 0.94 ? 1.5 : 0.1) : 0.45 + pulse * 0.4;

    // The cloud: a flattened shell of random directions turning about y. It stays within 1.6 units of
    // the centre, as the meshes do, well clear of the camera (2.6 units out in this part of the show):
    // a camera inside the cloud filled the screen with a fog of near points, the costliest frames of
    // the show.
    vec3 direction = normalize(jitter + vec3(0.0, 0.001, 0.0));
    float radius = 0.55 + sqrt(abs(jitter.x)) * 0.75;
    vec3 cloudPoint = TurnY(direction * radius * vec3(1.25, 0.8, 1.0), s * 0.4);
    // Half of the particles (in runs of 16) sit the cloud out in two banks to its left and right, out
    // of the frame: a frame full of overlapping points is what the rasteriser pays most for.
    bool aside = ((i >> 4) & 1u) == 1u;
    cloudPoint = aside ? vec3((direction.x < 0.0 ? -1.0 : 1.0) * (6.0 + 2.0 * abs(jitter.y)), direction.y * 1.5,
                              direction.z * 2.0 - 1.0)
                       : cloudPoint;
    vec3 cloudColour = mix(vec3(0.35, 0.45, 0.9), vec3(0.9, 0.5, 0.8), direction.y * 0.5 + 0.5) * 0.8;

    // The first mesh, turning slowly; one particle in ten (in runs of 16) is a faint outer shell.
    bool shell = ((i >> 4) % 10u) == 0u;
    vec4 p = texelFetch(OriginalPositionTexture, c, 0);
    vec4 k = texelFetch(OriginalColorTexture, c, 0);
    vec3 meshPoint = TurnY(p.xyz * (shell ? 1.12 : 1.0) * (1.0 + pulse * 0.03) + jitter * 0.01, (s - 10.0) * 0.15);
    vec3 meshColour = shell ? vec3(0.35, 0.5, 0.8) * 0.5
                            : k.rgb * (0.62 + 0.5 * k.a) * (0.8 + 0.45 * jitter.x * jitter.y);
    float meshGlow = shell ? 0.6 : 0.18 + pulse * 0.3 + max(jitter.z - 0.9, 0.0) * 8.0;

    Place place = Place(meshPoint, meshColour, meshGlow, shell ? 0.8 : 1.0);
    place = f == kCloud ? Place(cloudPoint, cloudColour, 0.3 + pulse * 0.5, 0.6) : place;
    place = f == kTitle ? Place(titlePoint, titleColour, titleGlow, star ? 0.9 : 1.0) : place;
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
    float clock = ttime;
    float s = ttime;
    float beat = clock * kBeatsPerSecond;
    float pulse = exp(-fract(beat) * 5.0) * (mod(floor(beat), 4.0) == 0.0 ? 1.0 : 0.55);
    vec3 jitter = Random3(i, 1u);

    // Each particle changes formation a little ahead of time, in an order that sweeps over the grid
    // cell by cell.
    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / width)), 0).r;
    float delay = fract(order * 3.7) * 0.8 + (jitter.z * 0.5 + 0.5) * 0.2;
    int formation = FormationAt(s + 1.3 * (1.0 - delay));
    Place place = FormationPlace(formation, i, c, s, pulse, jitter);

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) &&
                 !any(isinf(velocity));
    position = valid ? position : place.position;
    velocity = valid ? velocity : vec3(0.0);
    state = valid ? state : vec4(kValidMark, float(formation), clock, clock - 10.0);

    vec3 flow = Flow(position, clock);
    bool changed = int(state.y) != formation;
    velocity += changed ? (normalize(jitter + vec3(0.0, 0.001, 0.0)) * 1.2 + flow * 2.5) * (1.0 + 0.4 * jitter.x)
                        : vec3(0.0);
    state.w = changed ? clock : state.w;
    float unrest = exp(-max(clock - state.w, 0.0) * 1.4) + (formation == kCloud ? 0.6 : 0.0);

    velocity += flow * dt * (0.4 + unrest * 5.0);
    vec3 target = place.position + flow * (formation == kCloud ? 0.5 : 0.015);

    // Critically damped spring towards the target, exact for any step.
    float omega = 3.3 + jitter.y * 0.7;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    float heat = clamp(length(velocity) * 0.35, 0.0, 1.0);
    // The show opens out of black.
    float fade = smoothstep(0.0, 1.2, clock);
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
