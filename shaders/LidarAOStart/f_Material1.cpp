#version 330 compatibility
// Town clouds (the whole town and its quarter), fragment stage: points lit by their baked value
// (0: a point no view saw, dark; 1: open to the whole sky) with a warm key and a cool fill, and a
// faint haze with distance.
// "ttime", "PosX" and "PosY" let the key breathe slowly. The eye target's other two outputs get no
// glow and the point's distance (0..1 over the camera's 0.4 far plane).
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
    float key = 0.85 + 0.15 * sin(ttime * 0.5 + PosX * 0.01 + PosY * 0.01);
    vec3 lit = mix(vec3(0.08, 0.1, 0.16), vec3(1.0, 0.92, 0.8) * key, open * open);
    float haze = clamp(vDistance / 400.0, 0.0, 0.6);
    Colour = vec4(mix(lit, vec3(0.55, 0.6, 0.7), haze), 1.0);
    Glow = vec4(0.0, 0.0, 0.0, 1.0);
    Distance = vec4(clamp(vDistance / 0.4, 0.0, 1.0), 0.0, 0.0, 1.0);
}
