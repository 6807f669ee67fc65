/*
 * Gives every fragment the same opaque tan, with no lighting or inputs.
 */
#version 330 compatibility
void main() { gl_FragColor = vec4(0.6, 0.5, 0.4, 1.0); }
