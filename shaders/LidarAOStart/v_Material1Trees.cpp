#version 330 compatibility
// Town quarter, vertex stage of the trees: the cloud's points (attribute 0: x, y, z, value) swaying
// in the wind, more the higher they stand; "MV" and "MP" in OpenGL column order, "ttime" the clock.
layout(location = 0) in vec4 Point;
uniform mat4 MV;
uniform mat4 MP;
uniform float ttime;
out float vValue;
out float vDistance;

void main() {
    vec3 p = Point.xyz;
    float sway = max(p.y, 0.0) * 0.02;
    p.x += sway * sin(ttime * 1.3 + p.z * 0.7);
    p.z += sway * cos(ttime * 1.1 + p.x * 0.5);
    vec4 eye = MV * vec4(p, 1.0);
    gl_Position = MP * eye;
    vDistance = length(eye.xyz);
    gl_PointSize = clamp(40.0 / max(vDistance, 0.001), 2.0, 6.0);
    vValue = Point.w;
}
