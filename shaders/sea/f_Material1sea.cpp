#version 330 compatibility
// The sea plane: a sky picture ("texture2d_sky2") seen in slowly moving ripples and a reflection
// picture ("texture2d_reflection") mixed in toward the horizon, lit by the light where "LightMVP"
// puts it (the vertex program finds it): a soft wash where the light stands over the water and its
// glint, the light mirrored in the ripples toward the camera, both taken away where the shadow map
// ("texture2d_depth") holds something nearer the light (the scene draws no light pass of its own: the
// map is whatever the large target last held). In the light pass ("IsShadow" 1) only depth matters.
// Outputs: 0 the colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_reflection;
uniform sampler2D texture2d_sky2;
uniform mat4 LightMVP;
uniform float IsShadow;
uniform float ttime;

in vec3 vNormal;
in vec3 vWorld;
in vec3 vToLight;
in vec3 vToEye;
in vec4 vColour;
in float vDistance;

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
    vec2 ripple = vec2(sin(vWorld.x * 3.0 + ttime), cos(vWorld.z * 2.0 + ttime * 0.7)) * 0.02;
    vec3 sky = texture(texture2d_sky2, vWorld.xz * 0.05 + ripple).rgb;
    vec3 mirrored = texture(texture2d_reflection, vWorld.xz * 0.1 - ripple).rgb;
    float far = clamp(vDistance / 40.0, 0.0, 1.0);
    vec3 surface = normalize(normalize(vNormal + vec3(1e-6)) + vec3(ripple.x, 0.0, ripple.y) * 4.0);
    vec3 toLight = normalize(vToLight);
    float reaches = LightReaches(vWorld, surface);
    float wash = max(dot(surface, toLight), 0.0) * reaches;
    float glint = pow(max(dot(reflect(-normalize(vToEye), surface), toLight), 0.0), 40.0) * reaches;
    vec3 colour = mix(sky * 0.6, mirrored, far * 0.5) * (0.75 + 0.25 * wash) + vec3(0.02, 0.05, 0.08);
    colour += vec3(1.0, 0.92, 0.75) * (0.12 * wash + 0.8 * glint);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(vec3(1.0, 0.92, 0.75) * 0.3 * glint, 1.0);
    gl_FragData[2] = vec4(far, 0.0, 0.0, 1.0);
}
