#version 330 compatibility
// The sea plane: "MV" the camera's projection-view, "Local" the row-major model matrix (arrives
// transposed), "LightMVP" the light's, for the shadow lookup and for where the light stands; the clip
// position goes on so the reflection can be looked up in screen space.
uniform mat4 MV;
uniform mat4 Local;
uniform mat4 LightMVP;

out vec3 vWorld;
out vec3 vToLight;
out vec4 vClip;
out vec2 vUV;

// From the world point toward the eye of a projection-view matrix (here the light's). The eye is the
// point the matrix sends to x = y = w = 0, the vector orthogonal to its rows 0, 1 and 3 (in
// homogeneous form). A bare view matrix (an identity projection) has no such point: its w is 0 and
// the eye is a direction, along the view's third row. A matrix never set (all zeros) names no eye:
// straight up is taken.
vec3 TowardEye(mat4 projectionView, vec3 world) {
    mat4 rows = transpose(projectionView);
    vec4 a = rows[0], b = rows[1], c = rows[3];
    vec4 centre = vec4(dot(a.yzw, cross(b.yzw, c.yzw)), -dot(a.xzw, cross(b.xzw, c.xzw)),
                       dot(a.xyw, cross(b.xyw, c.xyw)), -dot(a.xyz, cross(b.xyz, c.xyz)));
    if (abs(centre.w) > 1e-6 * length(centre.xyz)) return centre.xyz / centre.w - world;
    if (dot(centre.xyz, centre.xyz) == 0.0) return vec3(0.0, 1.0, 0.0);
    return dot(centre.xyz, rows[2].xyz) < 0.0 ? -centre.xyz : centre.xyz;
}

void main() {
    vec4 world = gl_Vertex * Local;
    gl_Position = MV * world;
    vClip = gl_Position;
    vWorld = world.xyz / world.w;
    vToLight = TowardEye(LightMVP, vWorld);
    vUV = gl_MultiTexCoord0.xy;
}
