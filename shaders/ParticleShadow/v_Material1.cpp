#version 330 compatibility
// The scene's meshes: positions at attribute 0, normals at 2, colours at 3 (the mesh layout), times the
// model matrix "Local" (the files' units to the scene's) and placed by "object": 0 and 1 the statue on
// its plinth to the right of the walker (half the file's size, the size of its particle twin), 2 the
// same statue as a far monument, 3 the island, 4 to 6 far islands on the horizon. "Refl" 1 draws the
// copy mirrored in the ground plane (y -1.55). "MV" is the camera's view-projection (OpenGL column
// order).
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform float object;
uniform float Refl;
uniform float ttime;
out vec3 vNormal;
out vec3 vColour;
out vec3 vWorld;
out float vDistance;

const float kGround = -1.55;

void main() {
    vec3 p = (Local * vec4(Position, 1.0)).xyz;
    vec3 n = Normal;
    int o = int(object + 0.5);
    if (o <= 1) {
        p = p * 0.5 + vec3(0.0, kGround, -4.6);
    } else if (o == 2) {
        p = p * 1.6 + vec3(-16.0, kGround - 0.4, 2.0);
    } else if (o >= 4) {
        float k = float(o - 4);
        vec3 far[3] = vec3[3](vec3(-48.0, -1.2, 34.0), vec3(-60.0, -1.0, -38.0), vec3(-85.0, -0.6, 8.0));
        p = p * (0.7 + 0.3 * k) + far[o - 4];
    }
    if (Refl > 0.5) {
        p.y = 2.0 * kGround - p.y;
        n.y = -n.y;
    }
    vec4 clip = MV * vec4(p, 1.0);
    gl_Position = clip;
    vNormal = n;
    vColour = Colour;
    vWorld = p;
    vDistance = clip.w;
}
