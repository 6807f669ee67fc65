/*
 * Takes vertex xy as clip coordinates, untransformed, so geometry must span -1 to 1 to fill the
 * viewport.
 */
#version 330 compatibility
out vec2 vUV;
void main() {
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    vUV = gl_MultiTexCoord0.xy;
}
