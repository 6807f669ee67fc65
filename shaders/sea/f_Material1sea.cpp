#version 330 compatibility
// The sea plane: a sky picture ("texture2d_sky2") seen in slowly moving ripples, a reflection picture
// ("texture2d_reflection") mixed in toward the horizon and the light's shadow from "texture2d_depth"
// (the scene draws no light pass of its own: the shadow is whatever the large target last held).
// In the light pass ("IsShadow" 1) only depth matters. Outputs: 0 the colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_reflection;
uniform sampler2D texture2d_sky2;
uniform float IsShadow;
uniform float ttime;

in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
in vec4 vLight;
in float vDistance;

float Shadow() {
    vec3 p = vLight.xyz / max(vLight.w, 1e-6) * 0.5 + 0.5;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
    return p.z - 0.004 > texture(texture2d_depth, p.xy).r ? 0.75 : 1.0;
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
    vec3 colour = mix(sky * 0.6, mirrored, far * 0.5) * Shadow() + vec3(0.02, 0.05, 0.08);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(far, 0.0, 0.0, 1.0);
}
