/*
 * Paints each point in its vertex's colour, with alpha forced to 1.
 */
#version 430 compatibility
in vec4 Colour;
uniform sampler2D texture2d_depth;
void main() { gl_FragColor = vec4(Colour.rgb, 1.0); }
