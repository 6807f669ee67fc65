#version 430
// A spare program of the scene, built with the others and never dispatched: it lifts every particle
// a little, walking the records with the stride of the whole dispatch.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
uniform float DeltaT;

void main() {
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < uint(Positions.length()); i += total)
        Positions[i].y += 0.1 * DeltaT;
}
