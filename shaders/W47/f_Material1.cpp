#version 330 compatibility
// Pier material at night. "ObjectType" 0 to 5: the pier's parts in wood ("texture2d_stone" for the
// deck and steps, "texture2d_stone2" for the rest); 10 the boat in its texture ("texture2d_stone");
// 11 the same in the mirrored pass. Each is mapped by the mesh's texture coordinates where it has
// them, else by world position across the plane the face lies in.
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
in vec2 vUV;
in vec3 vWorld;
in vec3 vToLight;
in float vDistance;

// Where a texture is read: the mesh's texture coordinate where it changes across the surface, else
// the world position in the plane the face itself (not the smoothed normal) lies closest to, times
// worldScale (repeats a unit).
vec2 SurfaceCoordinate(float worldScale) {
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
    float key = facing * (IsReflection > 0.5 ? 1.0 : LightReaches(vWorld, n));
    bool boat = ObjectType > 9.5;
    bool deck = ObjectType < 0.5 || abs(ObjectType - 4.0) < 0.5;
    vec2 uv = SurfaceCoordinate(boat ? 0.5 : (deck ? 0.7 : 1.3));
    vec3 albedo = boat || deck ? texture(texture2d_stone, uv).rgb : texture(texture2d_stone2, uv).rgb;
    vec3 colour = max(albedo, vec3(0.12)) * vec3(0.55, 0.62, 0.8) * (0.25 + 0.75 * key);
    colour *= clamp(fttime, 0.0, 1.0) * (IsReflection > 0.5 ? 0.45 : 1.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.05, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
