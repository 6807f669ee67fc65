#version 330 compatibility
// The final picture: the lined picture ("Texture1") with its quarter-size blur ("TextureBlur") added
// as a soft glow that breathes with the clock.
uniform sampler2D Texture1;
uniform sampler2D TextureBlur;
uniform float ttime;

in vec2 vUV;

void main() {
    vec3 sharp = textureLod(Texture1, vUV, 0.0).rgb;
    vec3 glow = textureLod(TextureBlur, vUV, 0.0).rgb;
    float breathe = 0.25 + 0.1 * sin(ttime);
    gl_FragData[0] = vec4(sharp * (1.0 - breathe) + glow * breathe, 1.0);
}
