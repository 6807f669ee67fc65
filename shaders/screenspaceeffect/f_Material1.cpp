#version 330 compatibility
// The statue's material: polished stone under the key light where "LightMVP" puts it (the vertex
// program finds it), shaded by the shadow map of the light pass ("texture2d_depth"), a sky fill from
// above, and its surroundings ("texture2d_reflection") mirrored by the surface normal and turning
// slowly with "ttime", brighter where the key light falls. Each sub-mesh ("Material", its index from
// 0) takes its own stone from a palette of four. In the light pass ("IsShadow" 1) only the depth
// matters. Outputs: 0 the colour, 1 a faint glow, 2 the eye distance (red, over 64 units).
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_reflection;
uniform mat4 LightMVP;
uniform float IsShadow;
uniform float Material;
uniform float ttime;

in vec3 vNormal;
in vec3 vWorld;
in vec3 vToLight;
in vec4 vColour;
in float vDistance;

const float kPi = 3.14159265;
const vec3 kStones[4] = vec3[4](vec3(0.88, 0.85, 0.80), vec3(0.58, 0.63, 0.70), vec3(0.80, 0.64, 0.52),
                                vec3(0.64, 0.72, 0.60));

// 1 where the light reaches the world point, 0 where the shadow map holds a surface nearer the light.
// The point is looked up one and a half map texels (their size where it stands) off its surface along
// its normal n: a lit surface then clears its own depth at any slope and whatever depth range the
// light's projection has, while an occluder farther off still shades it.
float LightReaches(vec3 world, vec3 n) {
    vec4 clip = LightMVP * vec4(world, 1.0);
    if (clip.w <= 0.0) return 1.0;
    float spread = length(vec3(LightMVP[0][1], LightMVP[1][1], LightMVP[2][1]));
    float texel = 2.0 * clip.w / (float(textureSize(texture2d_depth, 0).y) * max(spread, 1e-6));
    vec4 lifted = LightMVP * vec4(world + n * 1.5 * texel, 1.0);
    if (lifted.w <= 0.0) return 1.0;
    vec3 p = lifted.xyz / lifted.w * 0.5 + 0.5;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
    return p.z > texture(texture2d_depth, p.xy).r ? 0.0 : 1.0;
}

void main() {
    if (IsShadow > 0.5) {
        gl_FragData[0] = vec4(1.0);
        gl_FragData[1] = vec4(0.0);
        gl_FragData[2] = vec4(0.0);
        return;
    }
    vec3 n = normalize(vNormal + vec3(1e-6));
    float key = max(dot(n, normalize(vToLight)), 0.0) * LightReaches(vWorld, n);
    float fill = 0.5 + 0.5 * n.y;
    vec3 stone = kStones[int(mod(max(Material, 0.0), 4.0))] * (0.7 + 0.3 * clamp(vColour.rgb, 0.0, 1.0));
    vec2 around = vec2(fract(atan(n.z, n.x) / (2.0 * kPi) + 0.5 + 0.01 * ttime), 0.5 - 0.5 * n.y);
    vec3 mirrored = texture(texture2d_reflection, around).rgb;
    vec3 colour = stone * (0.2 + 0.25 * fill + 0.6 * key) + mirrored * (0.08 + 0.22 * key);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.06 * key, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
