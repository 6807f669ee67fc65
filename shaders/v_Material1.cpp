#version 330 compatibility
// Lit material of the prototype scenes, for mesh groups and for meshes drawn from client arrays. A
// mesh group feeds its normals on generic attribute 2 and its colours on 3; a draw from client arrays
// (or immediate mode) feeds the conventional normal and colour instead and leaves both generic
// attributes disabled, where they read their current value: zero, since nothing in the system sets
// it. So a vertex whose generic normal and colour both read zero takes the conventional pair. Mesh
// groups never read zero on both: the loaders lift every colour to at least a half (".objb") or keep
// (u, v, 1) in the normal slot (OBJ text). The part transforms of an animated figure arrive on the
// texture matrix of unit 0 (identity for still meshes); "Local" is the row-major model matrix, which
// arrives transposed (so it is applied as vertex * Local); "MV" the camera's (or, in the light pass,
// the light's) projection-view in OpenGL column order; "LightMVP" the light's, for the shadow lookup.
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LightMVP;

out vec3 vNormal;
out vec4 vColour;
out vec4 vLight;
out float vDistance;

void main() {
    bool fromGroup = any(notEqual(Normal, vec3(0.0))) || any(notEqual(Colour, vec3(0.0)));
    vec4 part = gl_TextureMatrix[0] * gl_Vertex;
    vec4 world = part * Local;
    gl_Position = MV * world;
    mat3 toWorld = mat3(transpose(Local)) * mat3(gl_TextureMatrix[0]);
    vNormal = toWorld * (fromGroup ? Normal : gl_Normal);
    vColour = fromGroup ? vec4(Colour, 1.0) : gl_Color;
    vLight = LightMVP * world;
    vDistance = gl_Position.w;
}
