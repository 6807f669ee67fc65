#version 330 compatibility
// The pier scenes' moon billboard (the lines scenes load it too, with the same moon picture, and draw
// nothing with it): the picture of "MyTexture" in its own colours (craters and all) times the
// fixed-function colour, blended over the sky by the picture's brightness, so the black around the
// disc lets the stars through and the disc itself covers them.
uniform sampler2D MyTexture;

in vec2 vUV;
in vec4 vColour;
in float vFade;

void main() {
    vec3 picture = texture(MyTexture, vUV).rgb;
    float cover = smoothstep(0.02, 0.12, max(picture.r, max(picture.g, picture.b))) * vFade;
    vec3 colour = vColour.rgb * picture;
    gl_FragData[0] = vec4(colour, cover);
    gl_FragData[1] = vec4(colour * 0.5, cover);
    gl_FragData[2] = vec4(0.0, 0.0, 0.0, cover);
}
