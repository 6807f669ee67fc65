#version 330 compatibility
// Town clouds (the whole town and its quarter), vertex stage; both town scenes' folders hold it.
// Attribute 0 is a point: x, y, z and its baked value (the occlusion folded into the scanned
// intensity). "MV" and "MP" are the camera's model-view and projection in
// OpenGL column order. Points nearer the camera are drawn larger, from 2 to 6 pixels, so the town
// stays closed up close and fine far off; the bake draws with the same sizes and reads only depth.
// "ScreenSize" (the render width, the eye target's) scales the sizes, 1280 pixels giving 1 (as does 0, unset).
layout(location = 0) in vec4 Point;
uniform mat4 MV;
uniform mat4 MP;
uniform float ttime;
uniform float pass;
uniform float effect;  // the scene clock; the start scene sets it, nothing here reads it
uniform float ScreenSize;
out float vValue;
out float vDistance;

void main() {
    vec4 eye = MV * vec4(Point.xyz, 1.0);
    gl_Position = MP * eye;
    vDistance = length(eye.xyz);
    float scale = ScreenSize > 0.0 ? ScreenSize / 1280.0 : 1.0;
    gl_PointSize = clamp(40.0 * scale / max(vDistance, 0.001), 2.0, max(6.0 * scale, 2.0));
    vValue = Point.w;
}
