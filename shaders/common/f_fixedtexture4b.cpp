#version 330 compatibility
// A sky cube added over the town (blending one, one; depth test off): the cross-layout image on unit 0
// ("MyTexture") times the current colour, brightest along the horizon and faint towards the zenith,
// so the cloud's points stay readable in front of it. "height" (the render height) narrows the
// horizon's glow on tall pictures; "ttime" lets it shimmer slowly.
uniform sampler2D MyTexture;
uniform float ttime;
uniform float height;
in vec4 vColor;
in vec2 vTexCoord;
in vec3 vDirection;

void main() {
    vec3 d = normalize(vDirection);
    float horizon = exp(-abs(d.y) * (4.0 + height / 540.0));
    vec3 sky = texture(MyTexture, vTexCoord).rgb * vColor.rgb;
    sky *= 0.06 + 0.3 * horizon * (0.92 + 0.08 * sin(ttime * 0.5 + d.x * 3.0));
    gl_FragData[0] = vec4(sky, 1.0);
    gl_FragData[1] = vec4(sky * 0.2, 1.0);
    gl_FragData[2] = vec4(0.0);
}
