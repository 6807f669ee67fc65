#version 430
// One particle set of the opening scene. Each particle is pulled towards its sample of the mesh
// surface ("OriginalPositionTexture") on a damped spring and stirred by the curl field where it is;
// the stir grows with time, and with its Voronoi cell's order value, so the shape slowly dissolves
// in patches. The field streams slowly past the set with the clock: without that a particle near its
// sample would meet the same field vector pass after pass and settle on a fixed offset within
// seconds, and the set would stand still. Storage: binding 4 position xyz (w 1, drawn as the vertex
// array), binding 5 velocity, binding 6 state (x = 1 once started). Image 0: position, w 1 where the
// source holds a sample and 0 where it holds none; image 2: colour.
// A source texel no sample reached holds zeros in every channel of its position and colour. A
// sample's position w is its group number, 0 for the mesh's first group, so w alone marks nothing.
// Every invocation walks the particles with the stride of the whole dispatch, so every particle of
// the grid moves whatever the dispatch size.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 0) uniform writeonly image2D PositionImage;
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;
uniform float PosY;
uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;
uniform sampler2D OriginalColorTexture;
uniform sampler2D OriginalUVTexture;
uniform sampler2D StoneTexture2;

// How far the field streams past the set per second, in field lengths (a field length is 1 / 0.12
// units): a particle meets another of the field's eddies every few seconds.
const vec3 kStream = vec3(0.013, 0.021, 0.017);

// The curl field at p at clock s, filtered; its vectors come out shorter than 1. The field repeats
// mirrored (as the engine's loader sets it), so the read has no seam for the stream to carry past.
vec3 Flow(vec3 p, float s) {
    vec3 f = texture(CurlTexture, p * 0.12 + vec3(0.5) + kStream * s).xyz;
    return f / (length(f) + 0.35);
}

void main() {
    int width = max(int(Invocation), 1);
    int total = width * width;
    int stride = int(gl_NumWorkGroups.x * gl_WorkGroupSize.x) * int(gl_NumWorkGroups.y * gl_WorkGroupSize.y);
    int first = int(gl_GlobalInvocationID.y * gl_NumWorkGroups.x * gl_WorkGroupSize.x + gl_GlobalInvocationID.x);
    float dt = clamp(DeltaT, 0.0, 0.1);
    for (int i = first; i < total; i += stride) {
        ivec2 texel = ivec2(i % width, i / width);
        vec4 home = texelFetch(OriginalPositionTexture, texel, 0);
        vec4 tint = texelFetch(OriginalColorTexture, texel, 0);
        bool sampled = any(notEqual(home, vec4(0.0))) || any(notEqual(tint, vec4(0.0)));
        vec3 p = Positions[i].xyz;
        vec3 v = Velocities[i].xyz;
        if (States[i].x != 1.0 || any(isnan(p)) || any(isnan(v))) {
            p = home.xyz;
            v = vec3(0.0);
        }
        vec3 curl = Flow(p, ttime);
        float cell = texture(VoronoiTexture, texel / float(width)).r;
        float stir = 0.35 * (0.2 + 0.02 * ttime + cell) * (1.0 + abs(PosY));
        v += ((home.xyz - p) * 2.0 + curl * stir) * dt;
        v *= 0.97;
        p += v * dt;
        Positions[i] = vec4(p, 1.0);
        Velocities[i] = vec4(v, 0.0);
        States[i] = vec4(1.0, 0.0, ttime, 0.0);
        vec3 colour = tint.rgb * vec3(0.55, 0.75, 1.0);
        imageStore(PositionImage, texel, vec4(p, sampled ? 1.0 : 0.0));
        imageStore(ColorImage, texel, vec4(colour, 1.0));
    }
}
