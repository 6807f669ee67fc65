#version 330 compatibility
// The lidar scan's points. Attribute 0 holds a scanned point: x, y, z and its return strength (0.5
// on walls to 1 on floors). "Local" is the row-major placement that carries the scan towards the
// camera (it arrives transposed, so it applies as vector times matrix); "MV" the camera's
// projection-view and "MV_Proj" a wide projector from the camera, both in OpenGL column order: the
// points inside the projector's cone are lit, the rest glow faintly. "cut" 1 keeps the whole scan;
// "ttime" drives the scanner's sweep, a bright band rising through the points.
layout(location = 0) in vec4 Point;
uniform mat4 MV;
uniform mat4 MV_Proj;
uniform mat4 Local;
uniform float cut;
uniform float ttime;
uniform float IsReflection;

flat out vec3 vColour;
flat out float vGlow;
flat out float vDistance;

void main() {
    vec4 world = vec4(Point.xyz, 1.0) * Local;
    gl_Position = MV * world;
    vec4 projected = MV_Proj * world;
    vec2 spot = projected.xy / max(abs(projected.w), 1e-4);
    float lit = projected.w > 0.0 ? 1.0 - smoothstep(0.4, 1.2, length(spot)) : 0.0;
    float distance = max(gl_Position.w, 0.1);
    gl_PointSize = clamp(7.0 / distance, 1.0, 3.0);

    // Height colours the scan from a deep blue ground to a pale green canopy; the return strength
    // brightens floors over walls.
    float height = clamp(Point.y / 9.0, 0.0, 1.0);
    vec3 base = mix(vec3(0.05, 0.22, 0.55), vec3(0.55, 0.95, 0.75), height);
    base *= 0.45 + 0.55 * Point.w;
    // The sweep: a thin band climbing the scan every 6 s, with a short afterglow below it.
    float phase = fract(Point.y * 0.11 - ttime / 6.0);
    float sweep = smoothstep(0.9, 1.0, phase) + 0.35 * smoothstep(0.6, 1.0, phase);
    vec3 colour = base * (0.35 + 0.65 * lit) + vec3(0.7, 1.0, 0.9) * sweep * 0.6;
    // Far points sink into the dark.
    colour *= exp(-max(distance - 25.0, 0.0) * 0.03);
    vColour = colour * cut * (1.0 - IsReflection * 0.5);
    vGlow = sweep;
    vDistance = distance;
}
