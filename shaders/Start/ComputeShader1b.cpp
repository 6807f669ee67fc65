#version 430
// One particle set of the opening scene. Each particle is pulled towards its sample of the mesh
// surface ("OriginalPositionTexture") and stirred by the curl field; the stir grows with time so the
// shape slowly dissolves. Storage: binding 4 position xyz (w size), binding 5 velocity, binding 6
// state (x = 1 once started). Image 0: position, w 1 where the source holds a sample and 0 where
// it holds none; image 2: colour.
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
        vec3 curl = texture(CurlTexture, fract(p * 0.05 + vec3(0.5))).xyz;
        float cell = texture(VoronoiTexture, texel / float(width)).r;
        float stir = 0.6 * (0.2 + 0.02 * ttime + cell) * (1.0 + abs(PosY));
        v += ((home.xyz - p) * 2.0 + curl * stir) * dt;
        v *= 0.97;
        p += v * dt;
        Positions[i] = vec4(p, 1.0);
        Velocities[i] = vec4(v, 0.0);
        States[i] = vec4(1.0, 0.0, ttime, 0.0);
        vec3 colour = tint.rgb * vec3(1.0, 0.45, 0.55);
        imageStore(PositionImage, texel, vec4(p, sampled ? 1.0 : 0.0));
        imageStore(ColorImage, texel, vec4(colour, 1.0));
    }
}
