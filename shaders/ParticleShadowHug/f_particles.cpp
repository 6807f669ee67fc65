/*
 * Fills each point's whole square with one uninterpolated colour, in output 0 only.
 */
#version 430 compatibility
flat in vec3 vColour;
void main() { gl_FragData[0] = vec4(vColour, 1.0); }
