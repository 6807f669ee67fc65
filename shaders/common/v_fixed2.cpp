#version 330 compatibility
// Fixed-function geometry under a camera and model matrix of the scene's own: "MV" the camera's
// view-projection (OpenGL column order), "Local" the model matrix (the sky cube's turn), a row-major
// TMat4 handed over untransposed, so it is applied as vertex times matrix. Passes the current colour,
// the first texture coordinate and the model-space direction (a sky cube reads its look from it).
uniform mat4 MV;
uniform mat4 Local;
out vec4 vColor;
out vec2 vTexCoord;
out vec3 vDirection;

void main() {
    vec4 p = vec4(gl_Vertex.xyz, 1.0) * Local;
    gl_Position = MV * p;
    vColor = gl_Color;
    vTexCoord = gl_MultiTexCoord0.xy;
    vDirection = gl_Vertex.xyz;
}
