#version 330 compatibility
// Pier material at night. "ObjectType" 0 to 5: the pier's parts in wood ("texture2d_stone" for the
// deck and steps, "texture2d_stone2" for the rest) mapped by world position; 10 the boat in its
// texture ("texture2d_stone", by world position along its length); 11 the same in the mirrored pass.
// "IsReflection" 1 darkens the mirrored pass, "fttime" fades everything in over the first second.
// The lamp above the pier stands where "LightMVP" puts it (the vertex program finds it); its shadow
// comes from "texture2d_depth", a map of the unmirrored pier, so the mirrored pass takes no shadow
// from it. In the light pass ("IsShadow" 1) only depth matters. Outputs: 0 the colour, 1 the glow,
// 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_stone;
uniform sampler2D texture2d_stone2;
uniform float IsShadow;
uniform float IsReflection;
uniform float ObjectType;
uniform float fttime;
uniform mat4 LightMVP;

in vec3 vNormal;
in vec3 vWorld;
in vec3 vToLight;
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
    vec3 n = normalize(vNormal + vec3(1e-6));
    float facing = max(dot(n, normalize(vToLight)), 0.0);
    float key = facing * (IsReflection > 0.5 ? 1.0 : LightReaches(vWorld, n));
    vec2 uv = abs(n.y) > 0.5 ? vWorld.xz : (abs(n.x) > 0.5 ? vWorld.zy : vWorld.xy);
    vec3 albedo;
    if (ObjectType > 9.5) {
        albedo = texture(texture2d_stone, uv * 0.5).rgb;
    } else {
        bool deck = ObjectType < 0.5 || abs(ObjectType - 4.0) < 0.5;
        albedo = deck ? texture(texture2d_stone, uv * 0.7).rgb : texture(texture2d_stone2, uv * 1.3).rgb;
    }
    vec3 colour = max(albedo, vec3(0.12)) * vec3(0.55, 0.62, 0.8) * (0.25 + 0.75 * key);
    colour *= clamp(fttime, 0.0, 1.0) * (IsReflection > 0.5 ? 0.45 : 1.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.05, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
