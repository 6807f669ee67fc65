#version 330 compatibility
// The night sky of the sea: a gradient from the horizon's haze to the dark overhead, brighter on the
// side of the moon (which changes sides at 30 s of "ttime"), with the cross-layout image on unit 0
// ("MyTexture") as faint cloud over it, times the current colour. Drawn additively over the ring and
// the stars; writes the three outputs of the eye target: colour, no glow, the far distance.
uniform sampler2D MyTexture;
uniform float ttime;
in vec4 vColor;
in vec2 vTexCoord;
in vec3 vDirection;

void main() {
    vec3 d = normalize(vDirection);
    float moonSide = ttime > 30.0 ? 1.0 : -1.0;
    float toMoon = max(d.x * moonSide, 0.0);
    float horizon = exp(-abs(d.y) * 7.0);
    vec3 sky = vec3(0.015, 0.02, 0.04) + vec3(0.05, 0.07, 0.1) * horizon * (0.5 + 0.8 * toMoon * toMoon);
    float cloud = dot(texture(MyTexture, vTexCoord).rgb, vec3(0.3, 0.5, 0.2));
    sky += vec3(0.05, 0.055, 0.07) * cloud * smoothstep(-0.05, 0.3, d.y);
    sky *= step(-0.02, d.y) * 0.9 + 0.1;
    gl_FragData[0] = vec4(sky * vColor.rgb * 1.6, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(1.0, 0.0, 0.0, 1.0);
}
