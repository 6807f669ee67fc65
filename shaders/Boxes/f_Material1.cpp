#version 330 compatibility
// Boxes material. "ObjectType" 0 to 5: the pier's parts in wood ("texture2d_stone" for the deck and
// steps, "texture2d_stone2" for the rest), mapped by world position; 15: a pulsing cube glowing by
// "Fc". The key light stands where "LightMVP" puts it (the vertex program finds it) and its shadow
// comes from "texture2d_depth"; in the light pass ("IsShadow" 1) only depth matters. Outputs: 0 the
// colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_stone;
uniform sampler2D texture2d_stone2;
uniform float IsShadow;
uniform float ObjectType;
uniform float Fc;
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
    float key = max(dot(n, normalize(vToLight)), 0.0) * LightReaches(vWorld, n);
    vec3 colour;
    vec3 glow = vec3(0.0);
    if (ObjectType > 14.5) {
        colour = vColour.rgb * (0.3 + 0.7 * Fc);
        glow = colour * Fc;
    } else {
        vec2 uv = abs(n.y) > 0.5 ? vWorld.xz : (abs(n.x) > 0.5 ? vWorld.zy : vWorld.xy);
        bool deck = ObjectType < 0.5 || abs(ObjectType - 4.0) < 0.5;
        vec3 wood = deck ? texture(texture2d_stone, uv * 0.7).rgb : texture(texture2d_stone2, uv * 1.3).rgb;
        colour = max(wood, vec3(0.15)) * (0.3 + 0.7 * key);
    }
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
