#version 330 compatibility
// Lit material: a key light from above with the shadow map of the light pass ("texture2d_depth"),
// a floor of ambient light, the fixed-function colour lifted so dark parts still show their shape.
// In the light pass ("IsShadow" 1) only the depth matters. "PosY" tilts the key light.
// Outputs: 0 the colour, 1 a faint glow, 2 the eye distance (red, over 64 units).
uniform sampler2D texture2d_depth;
uniform float IsShadow;
uniform float PosY;

in vec3 vNormal;
in vec4 vColour;
in vec4 vLight;
in float vDistance;

float Shadow() {
    vec3 p = vLight.xyz / max(vLight.w, 1e-6) * 0.5 + 0.5;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
    float stored = texture(texture2d_depth, p.xy).r;
    return p.z - 0.004 > stored ? 0.45 : 1.0;
}

void main() {
    if (IsShadow > 0.5) {
        gl_FragData[0] = vec4(1.0);
        gl_FragData[1] = vec4(0.0);
        gl_FragData[2] = vec4(0.0);
        return;
    }
    vec3 n = normalize(vNormal + vec3(1e-6));
    vec3 toLight = normalize(vec3(0.35, 1.0 + PosY, 0.45));
    float key = abs(dot(n, toLight)) * Shadow();
    vec3 albedo = max(vColour.rgb, vec3(0.55));
    vec3 colour = albedo * (0.28 + 0.72 * key);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.08, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
