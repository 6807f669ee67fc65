#version 330 compatibility
// One smoke sprite: the grey puff of "MyTexture", doubled, times the fixed-function colour, faded out
// as the sprite nears the eye. The sprites are added up (blending one, one), which reads no alpha:
// the fade is in the colour itself.
uniform sampler2D MyTexture;

in vec2 vUV;
in vec4 vColour;
in float vFade;

void main() {
    float puff = texture(MyTexture, vUV).r;
    vec3 colour = vColour.rgb * puff * 2.0 * vFade;
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour, 1.0);
    gl_FragData[2] = vec4(0.0);
}
