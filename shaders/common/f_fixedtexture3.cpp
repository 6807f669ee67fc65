#version 330 compatibility
// A sky cube: the cross-layout image on unit 0 ("MyTexture", first row the picture's top, bytes as
// red, green, blue) times the current colour, darkened towards the floor and breathing slowly with
// "ttime". Writes the three outputs of the eye target: colour, no glow, the far distance.
uniform sampler2D MyTexture;
uniform float ttime;
in vec4 vColor;
in vec2 vTexCoord;
in vec3 vDirection;

void main() {
    vec3 sky = texture(MyTexture, vTexCoord).rgb * vColor.rgb;
    vec3 d = normalize(vDirection);
    float horizon = smoothstep(-0.6, 0.4, d.y);
    // Kept low behind the particles, and a little cooler than the image.
    sky = mix(vec3(dot(sky, vec3(0.3, 0.5, 0.2))), sky, 0.6) * vec3(0.8, 0.85, 1.0);
    sky *= mix(0.12, 0.4, horizon) * (0.96 + 0.04 * sin(ttime * 0.7 + d.x * 3.0));
    gl_FragData[0] = vec4(sky, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(1.0, 0.0, 0.0, 1.0);
}
