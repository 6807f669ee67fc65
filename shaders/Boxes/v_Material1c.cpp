#version 330 compatibility
// Material of the pier scenes' meshes, all mesh groups: the normal from attribute 2, the colour from
// attribute 3 (groups built from OBJ text carry (u, v, 1) and the vertex normal there). "Local" the
// row-major model matrix (arrives transposed, so it is applied as vertex * Local), "MV" the camera's
// projection-view (the light's in the light pass), "LightMVP" the light's for the shadow lookup.
layout(location = 2) in vec3 Normal;
layout(location = 3) in vec3 Colour;
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LightMVP;

out vec3 vNormal;
out vec3 vWorld;
out vec4 vColour;
out vec4 vLight;
out float vDistance;

void main() {
    vec4 world = gl_Vertex * Local;
    gl_Position = MV * world;
    vNormal = mat3(transpose(Local)) * Normal;
    vWorld = world.xyz;
    vColour = vec4(Colour, 1.0);
    vLight = LightMVP * world;
    vDistance = gl_Position.w;
}
