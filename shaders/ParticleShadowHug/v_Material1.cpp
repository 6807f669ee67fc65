/*
 * Applies Local to the vertex first, then MV, and passes no varyings on.
 */
#version 330 compatibility
uniform mat4 MV;
uniform mat4 Local;
void main() { gl_Position = MV * Local * gl_Vertex; }
