#version 330 compatibility
// Town quarter's dust motes: attribute 0 a point (x, y, z, life), drifting upwards with "ttime".
layout(location = 0) in vec4 Point;
uniform mat4 MV;
uniform mat4 MP;
uniform float ttime;
out float vLife;

void main() {
    vec3 p = Point.xyz + vec3(0.0, fract(ttime * 0.05 + Point.w) * 2.0, 0.0);
    gl_Position = MP * MV * vec4(p, 1.0);
    gl_PointSize = 2.0;
    vLife = Point.w;
}
