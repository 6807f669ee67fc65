#version 330 compatibility
// Material of the pier scenes' meshes read from OBJ text (the pier, the pulsing cubes, the boat) and
// of the night sea drawn in immediate mode. A group built from OBJ text keeps (u, v, 1), the vertex's
// texture coordinate, on attribute 2 and the vertex normal on attribute 3; it carries no colour. A
// mesh without texture coordinates (no vt lines) has (0, 0, 1) at every vertex, so the texture
// coordinate goes on as it is and the fragment programs tell a mapped surface by its change across
// the surface. "Local" the row-major model matrix (arrives transposed, so it is applied as vertex *
// Local), "MV" the camera's projection-view (the light's in the light pass), "LightMVP" the light's,
// for the shadow lookup and for where the light stands; the way to the camera's eye comes from "MV"
// the same way. The clip position goes on for programs that look up in screen space.
layout(location = 2) in vec3 TexCoord;
layout(location = 3) in vec3 Normal;
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LightMVP;

out vec3 vNormal;
out vec2 vUV;
out vec3 vWorld;
out vec3 vToLight;
out vec3 vToEye;
out float vDistance;
out vec4 vClip;

// From the world point toward the eye of a projection-view matrix (a light's or a camera's). The eye
// is the point the matrix sends to x = y = w = 0, the vector orthogonal to its rows 0, 1 and 3 (in
// homogeneous form). A bare view matrix (an identity projection) has no such point: its w is 0 and
// the eye is a direction, along the view's third row. A matrix never set (all zeros) names no eye:
// straight up is taken.
vec3 TowardEye(mat4 projectionView, vec3 world) {
    mat4 rows = transpose(projectionView);
    vec4 a = rows[0], b = rows[1], c = rows[3];
    vec4 centre = vec4(dot(a.yzw, cross(b.yzw, c.yzw)), -dot(a.xzw, cross(b.xzw, c.xzw)),
                       dot(a.xyw, cross(b.xyw, c.xyw)), -dot(a.xyz, cross(b.xyz, c.xyz)));
    if (abs(centre.w) > 1e-6 * length(centre.xyz)) return centre.xyz / centre.w - world;
    if (dot(centre.xyz, centre.xyz) == 0.0) return vec3(0.0, 1.0, 0.0);
    return dot(centre.xyz, rows[2].xyz) < 0.0 ? -centre.xyz : centre.xyz;
}

void main() {
    vec4 world = gl_Vertex * Local;
    gl_Position = MV * world;
    vNormal = mat3(transpose(Local)) * Normal;
    vUV = TexCoord.xy;
    vWorld = world.xyz / world.w;
    vToLight = TowardEye(LightMVP, vWorld);
    vToEye = TowardEye(MV, vWorld);
    vDistance = gl_Position.w;
    vClip = gl_Position;
}
