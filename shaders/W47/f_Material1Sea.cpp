#version 330 compatibility
// The night sea: the mirrored pier, boat and moon of the reflection pass ("texture2d_reflection",
// looked up in screen space and rippled by small travelling waves, the read kept inside the picture),
// over a dark blue with a faint pool of the lamp's light where "LightMVP" puts it (the vertex program
// finds it), broken by the shadows of the pier and the boat in the shadow map ("texture2d_depth");
// fading out with distance; "fttime" fades it in over the first second.
uniform sampler2D texture2d_reflection;
uniform sampler2D texture2d_depth;
uniform mat4 LightMVP;
uniform float IsShadow;
uniform float fttime;

in vec3 vWorld;
in vec3 vToLight;
in vec4 vClip;

// p moved inside the texel centres of a texture of the given size: the resolved reflection repeats,
// and a linear read less than half a texel from an edge would blend in the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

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
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * 0.5 + 0.5;
    float t = fttime;
    vec2 ripple = vec2(sin(vWorld.z * 3.1 + t * 1.7) + sin(vWorld.x * 2.3 - t * 1.1),
                       cos(vWorld.x * 2.7 + t * 1.3)) * 0.004;
    vec2 size = vec2(textureSize(texture2d_reflection, 0));
    vec3 mirrored = texture(texture2d_reflection, Inside(screen + ripple, size)).rgb;
    float distance = length(vWorld.xz);
    float lampDistance = length(vToLight);
    float pool = max(vToLight.y, 0.0) / max(lampDistance, 1e-6) / (1.0 + lampDistance * lampDistance / 20.0);
    vec3 lamp = vec3(0.09, 0.08, 0.06) * pool * LightReaches(vWorld, vec3(0.0, 1.0, 0.0));
    vec3 water = vec3(0.01, 0.025, 0.05) + lamp + mirrored * 0.8;
    water *= clamp(1.2 - distance / 45.0, 0.0, 1.0) * clamp(fttime, 0.0, 1.0);
    gl_FragData[0] = vec4(water, 1.0);
    gl_FragData[1] = vec4(mirrored * 0.1, 1.0);
    gl_FragData[2] = vec4(clamp(vClip.w / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
