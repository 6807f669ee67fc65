#version 330 compatibility
// The shared fixed-function stand-in. Scenes that hand it a camera ("MV", the view-projection in
// OpenGL column order) and a model matrix ("Local", a row-major TMat4 as stored: it arrives
// transposed and applies as vector times matrix) get the model matrix first, then the camera; while
// "MV" has never been set (all zeros: no camera matrix has a zero last row) it transforms like the
// fixed pipeline (projection x modelview). Passes the current colour and the first texture
// coordinate (through the texture matrix) on.
uniform mat4 MV;
uniform mat4 Local;
out vec4 vColor;
out vec2 vTexCoord;

void main() {
    bool scene = any(notEqual(vec4(MV[0][3], MV[1][3], MV[2][3], MV[3][3]), vec4(0.0)));
    gl_Position = scene ? MV * (gl_Vertex * Local) : ftransform();
    vColor = gl_Color;
    vTexCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
