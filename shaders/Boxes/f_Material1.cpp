#version 330 compatibility
// Boxes material. "ObjectType" 0 to 5: the pier's parts in wood ("texture2d_stone" for the deck and
// steps, "texture2d_stone2" for the rest), mapped by the mesh's texture coordinates where it has
// them, else by world position across the plane the face lies in; 15: a pulsing cube in the yellow
// the scene draws the cubes in (a mesh read from OBJ text carries no colour), glowing by "Fc" and
// shaded by the way it faces the light. The key light stands where "LightMVP" puts it (the vertex
// program finds it) and the pier takes its shadow from "texture2d_depth"; in the light pass
// ("IsShadow" 1) only depth matters. Outputs: 0 the colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_stone;
uniform sampler2D texture2d_stone2;
uniform float IsShadow;
uniform float ObjectType;
uniform float Fc;
uniform mat4 LightMVP;

in vec3 vNormal;
in vec2 vUV;
in vec3 vWorld;
in vec3 vToLight;
in float vDistance;

const vec3 kCubeColour = vec3(1.0, 1.0, 0.0);

// Where the wood is read: the mesh's texture coordinate where it changes across the surface, else
// the world position in the plane the face itself (not the smoothed normal) lies closest to, times
// worldScale (repeats a unit).
vec2 WoodCoordinate(float worldScale) {
    vec2 change = fwidth(vUV);
    if (change.x + change.y > 0.0) return vUV;
    vec3 a = abs(cross(dFdx(vWorld), dFdy(vWorld)));
    vec2 planar = a.y >= max(a.x, a.z) ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
    return planar * worldScale;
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
    vec3 n = normalize(vNormal + vec3(1e-6));
    float facing = max(dot(n, normalize(vToLight)), 0.0);
    bool deck = ObjectType < 0.5 || abs(ObjectType - 4.0) < 0.5;
    vec2 uv = WoodCoordinate(deck ? 0.7 : 1.3);
    vec3 colour;
    vec3 glow = vec3(0.0);
    if (ObjectType > 14.5) {
        colour = kCubeColour * (0.3 + 0.7 * Fc) * (0.35 + 0.65 * facing);
        glow = colour * Fc;
    } else {
        vec3 wood = deck ? texture(texture2d_stone, uv).rgb : texture(texture2d_stone2, uv).rgb;
        colour = max(wood, vec3(0.15)) * (0.3 + 0.7 * facing * LightReaches(vWorld, n));
    }
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
