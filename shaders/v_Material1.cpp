#version 330 compatibility
// Lit material of the prototype scenes, for mesh groups and for meshes drawn from client arrays or in
// immediate mode. Every draw feeds the normal on generic attribute 2 and the colour on 3: a mesh
// group from its buffers, a client-array or immediate-mode draw from its array or from the
// attributes' current values (TMesh::Draw sets them). The conventional normal and colour are not
// read: a driver may tie them to attributes 2 and 3, and a program that reads both of such a pair is
// not portable. The part transforms of an animated figure arrive on the texture matrix of unit 0
// (identity for still meshes); "Local" is the row-major model matrix, which arrives transposed (so
// it is applied as vertex * Local); "MV" the camera's (or, in the light pass, the light's)
// projection-view in OpenGL column order; "LightMVP" the light's, for the shadow lookup and for where
// the light stands.
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LightMVP;

out vec3 vNormal;
out vec3 vWorld;
out vec3 vToLight;
out vec4 vColour;
out float vDistance;

// From the world point toward the eye of a projection-view matrix (here the light's). The eye is the
// point the matrix sends to x = y = w = 0, the vector orthogonal to its rows 0, 1 and 3 (in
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
    vec4 part = gl_TextureMatrix[0] * gl_Vertex;
    vec4 world = part * Local;
    gl_Position = MV * world;
    mat3 toWorld = mat3(transpose(Local)) * mat3(gl_TextureMatrix[0]);
    vNormal = toWorld * Normal;
    vWorld = world.xyz / world.w;
    vToLight = TowardEye(LightMVP, vWorld);
    vColour = vec4(Colour, 1.0);
    vDistance = gl_Position.w;
}
