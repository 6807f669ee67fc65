#version 330 compatibility
// Lit material of the prototype scenes, for meshes drawn from client arrays. The part transforms of an
// animated figure arrive on the texture matrix of unit 0 (identity for still meshes); "Local" is the
// row-major model matrix, which arrives transposed (so it is applied as vertex * Local); "MV" the
// camera's (or, in the light pass, the light's) projection-view in OpenGL column order; "LightMVP" the
// light's, for the shadow lookup.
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
    vNormal = toWorld * gl_Normal;
    vColour = gl_Color;
    vLight = LightMVP * world;
    vDistance = gl_Position.w;
}
