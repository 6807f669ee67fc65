#version 330 compatibility
// The statue's material: stone in the mesh's own colours under the key light where "LightMVP" puts it
// (the vertex program finds it), shaded by the shadow map of the light pass ("texture2d_depth"), with
// its surroundings ("texture2d_reflection", sky above and ground below) mirrored by the surface
// normal, turning slowly with "ttime" and brighter where the key light falls. In the light pass
// ("IsShadow" 1) only the depth matters. Outputs: 0 the colour, 1 a faint glow, 2 the eye distance
// (red, over 64 units).
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_reflection;
uniform mat4 LightMVP;
uniform float IsShadow;
uniform float ttime;

in vec3 vNormal;
in vec3 vWorld;
in vec3 vToLight;
in vec4 vColour;
in float vDistance;

const float kPi = 3.14159265;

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
    vec3 albedo = max(vColour.rgb, vec3(0.3));
    vec2 around = vec2(fract(atan(n.z, n.x) / (2.0 * kPi) + 0.5 + 0.01 * ttime), 0.5 - 0.5 * n.y);
    vec3 mirrored = texture(texture2d_reflection, around).rgb;
    vec3 colour = albedo * (0.24 + 0.66 * key) + mirrored * (0.12 + 0.2 * key);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.08, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
