#version 330 compatibility
// The sea plane: "MV" the camera's projection-view, "Local" the row-major model matrix (arrives
// transposed), "LightMVP" the light's; the clip position goes on so the reflection can be looked up
// in screen space.
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LightMVP;

out vec3 vWorld;
out vec4 vClip;
out vec4 vLight;
out vec2 vUV;

void main() {
    vec4 world = gl_Vertex * Local;
    gl_Position = MV * world;
    vClip = gl_Position;
    vWorld = world.xyz;
    vLight = LightMVP * world;
    vUV = gl_MultiTexCoord0.xy;
}
