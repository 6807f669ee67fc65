#version 330 compatibility
// The island mesh twice: positions at attribute 0, normals at 2, colours at 3 (the mesh layout), in
// the file's units of 1 / 100. "object" 0 lays it out as the sea bed under the boat (3.2 below the
// surface), 1 raises it as a far island of low hills on the horizon behind the heads. "Local" (a
// row-major TMat4, applied as vector times matrix) comes first; "MV" is the camera's view-projection
// (OpenGL column order).
layout(location = 0) in vec3 Position;
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform float object;
uniform float ttime;
out vec3 vNormal;
out vec3 vColour;
out vec3 vWorld;
out float vDistance;

void main() {
    vec3 p = (vec4(Position, 1.0) * Local).xyz * 100.0;
    vec3 n = Normal;
    if (object < 0.5) {
        // The island's flat top (about -1.6) becomes the sea bed, widened to reach under the whole sea.
        p = vec3(p.x * 1.4, (p.y + 1.6) * 2.0 - 3.2, p.z * 1.4);
        n = normalize(n * vec3(1.0, 0.5, 1.0));
    } else {
        p = vec3(p.x * 2.2, (p.y + 1.7) * 25.0 - 2.0, p.z * 1.2) + vec3(-25.0, 0.0, -130.0);
        n = normalize(n * vec3(1.0, 0.04, 1.0));
    }
    vec4 clip = MV * vec4(p, 1.0);
    gl_Position = clip;
    vNormal = n;
    vColour = Colour;
    vWorld = p;
    vDistance = clip.w;
}
