#version 330 compatibility
// Lit material for solid meshes: positions at attribute 0, normals at 2, colours at 3 (the mesh
// layout); "MVP" is the camera's view-projection in OpenGL column order.
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MVP;
out vec3 vNormal;
out vec3 vColour;
out vec3 vWorld;

void main() {
    gl_Position = MVP * vec4(Position, 1.0);
    vNormal = Normal;
    vColour = Colour;
    vWorld = Position;
}
