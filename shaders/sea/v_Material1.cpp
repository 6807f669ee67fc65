#version 330 compatibility
// Material of the sea scene (sea plane and statue): "Local" the row-major model matrix (arrives transposed, so it is
// applied as vertex * Local), "MV" the camera's projection-view (the light's in the light pass),
// "LightMVP" the light's for the shadow lookup.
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
    vNormal = mat3(transpose(Local)) * gl_Normal;
    vWorld = world.xyz;
    vColour = gl_Color;
    vLight = LightMVP * world;
    vDistance = gl_Position.w;
}
