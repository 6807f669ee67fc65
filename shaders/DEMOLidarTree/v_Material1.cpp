#version 330 compatibility
// Lidar scan program, vertex stage: the mesh's positions come through the vertex array (attribute 0
// or the fixed-function vertex pointer, which alias in this context). "Local" is a row-major model
// matrix handed over untransposed, so it applies as vector times matrix; "MV" is the scanner's
// view-projection in OpenGL column order.
uniform mat4 MV;
uniform mat4 Local;
out vec3 vWorld;

void main() {
    vec4 world = vec4(gl_Vertex.xyz, 1.0) * Local;
    vWorld = world.xyz / world.w;
    gl_Position = MV * world;
}
