#version 330 compatibility
// The whole town, fragment stage: each point lit by its baked value (0: a point no view saw; 1: open
// to the whole sky) from a dim violet in the closed yards to warm lamplight on the open streets and
// roofs, with a slow glimmer running through the cloud. Close points carry a little glow for the
// post pass's bloom; output 2 holds the distance (0..1 over the camera's 0.4 far plane). The bake
// draws the same points and reads only their depth.
in float vValue;
in float vDistance;
uniform float ttime;
uniform float PosX;
uniform float PosY;
layout(location = 0) out vec4 Colour;
layout(location = 1) out vec4 Glow;
layout(location = 2) out vec4 Distance;

void main() {
    float open = clamp(vValue, 0.0, 1.0);
    vec3 closed = vec3(0.16, 0.12, 0.22);
    vec3 lamp = vec3(1.0, 0.78, 0.52);
    vec3 lit = mix(closed, lamp, smoothstep(0.0, 0.8, open));
    float glimmer = 0.85 + 0.15 * sin(ttime * 0.7 + vDistance * 900.0 + PosX * 0.01 + PosY * 0.01);
    float near = 1.0 - smoothstep(0.004, 0.05, vDistance);
    vec3 colour = lit * glimmer * (0.75 + 0.6 * near);
    Colour = vec4(colour, 1.0);
    Glow = vec4(colour * near * 0.25, 1.0);
    Distance = vec4(clamp(vDistance / 0.4, 0.0, 1.0), 0.0, 0.0, 1.0);
}
