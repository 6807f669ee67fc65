#version 330 compatibility
// Statues and the logo plane: the mesh's positions (attribute 0), normals (attribute 2) and colours
// (attribute 3) placed by the row-major "Local" (vector times matrix) under the camera's
// projection-view "MV" (OpenGL column order). "Flip" 1 mirrors the figure in the ground (y = 0): the
// second, dimmer drawing of the logo plane is its reflection.
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform float ttime;
uniform float Flip;
out vec3 vNormal;
out vec3 vColour;
out vec3 vWorld;
out float vFlip;

void main() {
    vec4 world = vec4(Position, 1.0) * Local;
    vec3 n = (vec4(Normal, 0.0) * Local).xyz;
    if (Flip > 0.5) {
        world.y = -world.y;
        n.y = -n.y;
    }
    gl_Position = MV * world;
    vNormal = n;
    vColour = Colour * 0.5 + 0.5;
    vWorld = world.xyz;
    vFlip = Flip;
}
