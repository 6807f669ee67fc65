#version 330 compatibility
// A mesh group under the scene's camera: positions at attribute 0, normals at 2, colours at 3 (the mesh
// layout); "MV" the view-projection and "Local" the model matrix as the scenes hand it over (row-major, so applied as vector times matrix); "ttime" the
// scene time. Passes the world normal, the colour and the eye distance on.
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform float ttime;
out vec3 vNormal;
out vec3 vColour;
out float vDistance;

void main() {
    gl_Position = MV * (vec4(Position, 1.0) * Local);
    vNormal = Normal * mat3(Local);
    vColour = Colour;
    vDistance = gl_Position.w;
}
