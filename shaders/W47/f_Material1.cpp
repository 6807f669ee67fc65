#version 330 compatibility
// Pier material at night. "ObjectType" 0 to 5: the pier's parts in wood ("texture2d_stone" for the
// deck and steps, "texture2d_stone2" for the rest) mapped by world position; 10 the boat in its
// texture ("texture2d_stone", by world position along its length); 11 the same in the mirrored pass.
// "IsReflection" 1 darkens the mirrored pass, "fttime" fades everything in over the first second.
// The moon light's shadow comes from "texture2d_depth"; in the light pass ("IsShadow" 1) only depth
// matters. Outputs: 0 the colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_stone;
uniform sampler2D texture2d_stone2;
uniform float IsShadow;
uniform float IsReflection;
uniform float ObjectType;
uniform float fttime;
uniform float PosY;

in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
in vec4 vLight;
in float vDistance;

float Shadow() {
    vec3 p = vLight.xyz / max(vLight.w, 1e-6) * 0.5 + 0.5;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
    return p.z - 0.004 > texture(texture2d_depth, p.xy).r ? 0.4 : 1.0;
}

void main() {
    if (IsShadow > 0.5) {
        gl_FragData[0] = vec4(1.0);
        gl_FragData[1] = vec4(0.0);
        gl_FragData[2] = vec4(0.0);
        return;
    }
    vec3 n = normalize(vNormal + vec3(1e-6));
    float key = abs(dot(n, normalize(vec3(0.2, 1.0 + PosY, 0.6)))) * Shadow();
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
