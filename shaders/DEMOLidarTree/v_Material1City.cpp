#version 330 compatibility
// The near town: the town cloud (attribute 0: x, y, z and the baked openness of the point), stored at
// a thousandth of its plan, brought up to street size here (1 unit a metre) and carried along by the
// row-major "Local" (vector times matrix); "MV" the camera's projection-view in OpenGL column order.
// Points grow towards the camera so the streets stay closed up close, within a few pixels.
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

const float kStreetScale = 1000.0;

void main() {
    vec4 world = vec4(Point.xyz * kStreetScale, 1.0) * Local;
    gl_Position = MV * world;
    vDistance = max(gl_Position.w, 0.05);
    gl_PointSize = clamp(40.0 / vDistance, 2.0, 8.0);
    vValue = Point.w;
    vHeight = Point.y * kStreetScale;
}
