#version 330 compatibility
// The lidar sampler's program: positions at attribute 0 and colours at 3 (the mesh layout), "Local" the
// row-major model matrix (arrives transposed, so vertex * Local), "MV" the scanner's projection-view.
layout(location = 0) in vec3 Position;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;

out vec3 vWorld;
out float vShade;

void main() {
    vec4 world = vec4(Position, 1.0) * Local;
    gl_Position = MV * world;
    vWorld = world.xyz;
    vShade = dot(Colour, vec3(0.299, 0.587, 0.114));
}
