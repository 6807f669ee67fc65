#version 330 compatibility
// Screen-space ambient occlusion over the eye target: each pixel is darkened by the share of eight
// neighbours on a ring that stand in front of it in the depth buffer ("TextureDepth"), the glow of
// "Texture2" is added, and a soft vignette that breathes slowly with "ttime" closes the picture.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D TextureDepth;
uniform float ttime;

in vec2 vUV;

void main() {
    vec2 texel = 1.0 / vec2(textureSize(Texture1, 0));
    float centre = textureLod(TextureDepth, vUV, 0.0).r;
    float occluded = 0.0;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.785398 + 0.3;
        vec2 offset = vec2(cos(a), sin(a)) * texel * (3.0 + float(k & 1) * 4.0);
        float d = textureLod(TextureDepth, vUV + offset, 0.0).r;
        float gap = centre - d;
        occluded += smoothstep(0.0, 0.0005, gap) * (1.0 - smoothstep(0.002, 0.02, gap));
    }
    float ao = 1.0 - 0.6 * occluded / 8.0;
    vec3 colour = textureLod(Texture1, vUV, 0.0).rgb * ao + textureLod(Texture2, vUV, 0.0).rgb * 0.5;
    vec2 fromCentre = vUV - 0.5;
    float vignette = 1.0 - (0.35 + 0.05 * sin(ttime * 0.5)) * dot(fromCentre, fromCentre) * 2.0;
    gl_FragColor = vec4(colour * vignette, 1.0);
}
