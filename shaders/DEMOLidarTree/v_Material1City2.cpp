#version 330 compatibility
// The far town: the town cloud (attribute 0: x, y, z and the baked openness) as it is stored, placed
// by the row-major "Local" (the scene scales it 48 times: a model town seen from high above) and the
// camera's projection-view "MV" (OpenGL column order). Fine points, one or two pixels.
layout(location = 0) in vec4 Point;
uniform mat4 MV;
uniform mat4 Local;
uniform float ttime;
uniform float pass;
uniform float PosX;
uniform float PosY;
out float vValue;
out float vDistance;
out float vHeight;

void main() {
    vec4 world = vec4(Point.xyz, 1.0) * Local;
    gl_Position = MV * world;
    vDistance = max(gl_Position.w, 0.05);
    gl_PointSize = clamp(160.0 / vDistance, 1.5, 4.0);
    vValue = Point.w;
    // In metres of the plan, as the near town has it.
    vHeight = Point.y * 1000.0;
}
