#version 430
// The flying figure's particles, carried by the curl field and gathered again, cell by cell of the
// Voronoi order map. Every particle keeps its offset from its surface sample from pass to pass: while
// it is loose it drifts along the curl field at the place it has reached, and while it is held its
// offset dies away toward the sample, at a rate that holds for any time step. The field streams slowly
// past the figure with the clock, so each cycle carries a particle along another path: without that a
// held particle, back on its sample, would set out on the same path every cycle and the picture would
// play one cycle over and over. A particle's order value
// (rim to centre of its Voronoi cell) delays its cycle, so each cell comes loose from its rim inwards
// and the figure dissolves and forms again in patches. "PosY" (the pointer's height, about -5 at the
// foot of the screen to 5 at its top) quickens or slows the drift by up to a half.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, w 1 (drawn straight as the vertex array);
//   binding 6: state: x the validity mark, y the clock of the last pass.
// A record is valid when it carries the mark, a finite position and the clock of the pass before (the
// clock minus "DeltaT") or of this one (a second eye's pass); anything else (fresh buffers after a
// load or a reload, a clock put back) starts the particle again on its surface sample.
// Image 1 (written only): the particle's colour. Image 0 is not written: the points are drawn from
// binding 4, so nothing reads a second copy of the positions.
//
// The grid need not be a multiple of the 16 x 16 work group, nor the dispatch as wide as the grid: each
// invocation walks the particles with the stride of the whole dispatch, so every particle moves.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 1) uniform writeonly image2D ColorImage;

uniform float ttime;       // the scene time
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;
uniform sampler2D OriginalColorTexture;

const float kValidMark = 7531.0;
const float kCycle = 0.2;        // loose-and-held cycles per second
const float kOrderDelay = 2.0;   // cycles of delay per unit of order value
const float kDrift = 1.5;        // units per second along a field vector of length 1
const float kGather = 3.0;       // the held offset's decay per second
// How far the field streams past the figure per second, in field lengths (a field length is 1 / 0.15
// units): about a sixth of a field length per cycle, so that every cycle meets other eddies.
const vec3 kStream = vec3(0.031, 0.019, 0.027);

// The curl field at p at clock s, nearest texel; its vectors come out shorter than 1.
vec3 Flow(vec3 p, float s) {
    vec3 q = fract(p * 0.15 + vec3(0.31, 0.5, 0.57) + kStream * s);
    vec3 f = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
    return f / (length(f) + 0.35);
}

// How loose a particle of order value `order` is at clock s: 0 held, 1 loose. Nothing is loose before
// the particle's cycle has begun.
float Looseness(float order, float s) {
    float cycle = s * kCycle - order * kOrderDelay;
    float wave = cycle > 0.0 ? 0.5 - 0.5 * cos(6.2831853 * cycle) : 0.0;
    return smoothstep(0.1, 0.6, wave);
}

void main() {
    uint width = uint(max(Invocation, 1.0));
    uint count = min(width * width, min(uint(Positions.length()), uint(States.length())));
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    float dt = max(DeltaT, 0.0);
    float speed = kDrift * (1.0 + 0.1 * clamp(PosY, -5.0, 5.0));
    ivec2 mapSize = max(textureSize(VoronoiTexture, 0), ivec2(1));
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < count; i += total) {
        ivec2 c = ivec2(int(i % width), int(i / width));
        vec3 home = texelFetch(OriginalPositionTexture, c, 0).xyz;
        vec3 position = Positions[i].xyz;
        vec4 state = States[i];
        float slack = 1e-3 + abs(ttime) * 1e-5;
        bool valid = state.x == kValidMark && !any(isnan(position)) && !any(isinf(position)) &&
                     (abs(state.y - (ttime - dt)) <= slack || abs(state.y - ttime) <= slack);
        position = valid ? position : home;

        float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(mapSize) / float(width))), 0).r;
        float loose = Looseness(order, ttime);
        vec3 offset = (position - home) * exp(-kGather * dt * (1.0 - loose)) + Flow(position, ttime) * (speed * loose * dt);

        Positions[i] = vec4(home + offset, 1.0);
        States[i] = vec4(kValidMark, ttime, 0.0, 0.0);
        imageStore(ColorImage, c, vec4(texelFetch(OriginalColorTexture, c, 0).rgb, 1.0));
    }
}
