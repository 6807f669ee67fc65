#version 330 compatibility
// Lit material for the standing figures: positions at attribute 0, normals at 2, colours at 3 (the mesh
// layout); "MV" the camera's view-projection and "Local" the model matrix as the scenes hand it over (row-major, so applied as vector times matrix).
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
out vec3 vNormal;
out vec3 vColour;
out float vDistance;

void main() {
    vec4 world = vec4(Position, 1.0) * Local;
    gl_Position = MV * world;
    vNormal = Normal * mat3(Local);
    vColour = Colour;
    vDistance = gl_Position.w;
}
