#version 330 compatibility
// The birds: the bird mesh (attribute 0 positions, 2 normals, 3 colours; its body along x, its wings
// spread along z) with the wings beating: every vertex away from the body turns about the body's
// axis by an angle that grows with its distance from it, on a beat of "ttime"; the whole bird bobs
// with the beat. Placed by the row-major "Local" (vector times matrix) under "MV" (OpenGL column
// order).
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform float ttime;
out vec3 vNormal;
out vec3 vColour;
out vec3 vWorld;
out float vFlip;

void main() {
    float beat = sin(ttime * 9.0);
    float reach = max(abs(Position.z) - 0.03, 0.0);
    float angle = beat * 0.9 * clamp(reach * 8.0, 0.0, 1.0);
    float side = sign(Position.z);
    vec3 p = Position;
    vec3 n = Normal;
    float c = cos(angle), s = sin(angle);
    // Rotation about the x axis, mirrored for the two wings so both rise together.
    p.yz = vec2(c * p.y + side * s * p.z, -side * s * p.y + c * p.z);
    n.yz = vec2(c * n.y + side * s * n.z, -side * s * n.y + c * n.z);
    p.y += 0.02 * cos(ttime * 9.0);
    vec4 world = vec4(p, 1.0) * Local;
    gl_Position = MV * world;
    vNormal = (vec4(n, 0.0) * Local).xyz;
    vColour = Colour * 0.5 + 0.5;
    vWorld = world.xyz;
    vFlip = 0.0;
}
