#version 330 compatibility
// Lit material of the prototype scenes, for mesh groups and for meshes drawn from client arrays or in
// immediate mode. Every draw feeds the normal on generic attribute 2 and the colour on 3: a mesh
// group from its buffers, a client-array or immediate-mode draw from its array or from the
// attributes' current values (TMesh::Draw sets them). The conventional normal and colour are not
// read: a driver may tie them to attributes 2 and 3, and a program that reads both of such a pair is
// not portable. The part transforms of an animated figure arrive on the texture matrix of unit 0
// (identity for still meshes); "Local" is the row-major model matrix, which arrives transposed (so
// it is applied as vertex * Local); "MV" the camera's (or, in the light pass, the light's)
// projection-view in OpenGL column order; "LightMVP" the light's, for the shadow lookup.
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
    vec4 part = gl_TextureMatrix[0] * gl_Vertex;
    vec4 world = part * Local;
    gl_Position = MV * world;
    mat3 toWorld = mat3(transpose(Local)) * mat3(gl_TextureMatrix[0]);
    vNormal = toWorld * Normal;
    vColour = vec4(Colour, 1.0);
    vLight = LightMVP * world;
    vDistance = gl_Position.w;
}
