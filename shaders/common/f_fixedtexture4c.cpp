#version 330 compatibility
// A sky cube added over the scene (blending one, one): the cross-layout image on unit 0
// ("MyTexture") times the current colour, kept faint so the points stay in front, brighter at the
// horizon, dark at the zenith and below the ground. "height" (the render height) sets how wide the
// horizon band looks; "ttime" lets the band shimmer slowly.
uniform sampler2D MyTexture;
uniform float ttime;
uniform float height;
in vec4 vColor;
in vec2 vTexCoord;
in vec3 vDirection;

void main() {
    vec3 d = normalize(vDirection);
    float band = exp(-abs(d.y - 0.05) * (6.0 + height / 360.0));
    vec3 sky = texture(MyTexture, vTexCoord).rgb * vColor.rgb;
    sky *= 0.08 + 0.4 * band * (0.9 + 0.1 * sin(ttime * 0.6 + d.x * 4.0));
    gl_FragData[0] = vec4(sky, 1.0);
    gl_FragData[1] = vec4(sky * 0.3, 1.0);
    gl_FragData[2] = vec4(0.0);
}
