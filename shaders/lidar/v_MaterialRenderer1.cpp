#version 330 compatibility
// The scanned points: attribute 0 holds (x, y, z, shade). "MV" the camera's projection-view, "Local"
// the row-major placement (arrives transposed), "MV_Proj" a wide projector from the viewer whose
// frustum lights the points inside it; "cut" 1 for the site, 0 for the figures; "ttime" the clock.
layout(location = 0) in vec4 Point;
uniform mat4 MV;
uniform mat4 MV_Proj;
uniform mat4 Local;
uniform float cut;
uniform float ttime;
uniform float IsReflection;

out vec3 vColour;

void main() {
    vec4 world = vec4(Point.xyz, 1.0) * Local;
    gl_Position = MV * world;
    vec4 projected = MV_Proj * world;
    vec2 spot = projected.xy / max(abs(projected.w), 1e-4);
    float lit = 1.0 - smoothstep(0.3, 1.0, length(spot));
    float distance = max(gl_Position.w, 0.1);
    gl_PointSize = clamp(6.0 / distance, 1.0, 4.0);
    vec3 site = mix(vec3(0.1, 0.35, 0.6), vec3(0.7, 0.9, 1.0), Point.w) * (0.35 + 0.65 * lit);
    site *= 0.8 + 0.2 * sin(world.y * 3.0 - ttime * 2.0);
    vec3 figure = vec3(1.0, 0.85, 0.5) * (0.6 + 0.4 * Point.w);
    vColour = mix(figure, site, cut) * (1.0 - IsReflection * 0.5);
}
