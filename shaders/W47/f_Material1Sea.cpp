#version 330 compatibility
// The night sea: the mirrored pier, boat and moon of the reflection pass ("texture2d_reflection",
// looked up in screen space and rippled by small travelling waves), over a dark blue, fading out
// with distance; "fttime" fades it in over the first second.
uniform sampler2D texture2d_reflection;
uniform float IsShadow;
uniform float fttime;

in vec3 vWorld;
in vec4 vClip;
in vec4 vLight;
in vec2 vUV;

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
    vec3 mirrored = texture(texture2d_reflection, screen + ripple).rgb;
    float distance = length(vWorld.xz);
    vec3 water = vec3(0.01, 0.025, 0.05) + mirrored * 0.8;
    water *= clamp(1.2 - distance / 45.0, 0.0, 1.0) * clamp(fttime, 0.0, 1.0);
    gl_FragData[0] = vec4(water, 1.0);
    gl_FragData[1] = vec4(mirrored * 0.1, 1.0);
    gl_FragData[2] = vec4(clamp(vClip.w / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
