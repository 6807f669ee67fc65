#version 330 compatibility
// The town quarter's post pass: the resolved points with a soft depth darkening where points crowd
// in front of farther ones, a sky behind the empty pixels drawn from the sky cross "MyTextureSky"
// (its strip moved by the camera's shake "RePosX", "RePosY", so the sky shivers with the hand-held
// camera), a gentle dusk grade, a vignette, and the fades in from black over the first 2 s and out
// over the last 2 s of the scene's 33.6.
//
// Inputs: "Texture1" the scene colour, "TextureDepth" the depth buffer, "MyTextureSky" the sky,
// "resolution" (width, height, 0), "ttime" the scene time.
//
// The sky is laid on the picture itself, as the town is: the scene's own camera frames both, so on
// a headset they stay on the eyes together as the head turns.
uniform sampler2D Texture1;
uniform sampler2D TextureDepth;
uniform sampler2D MyTextureSky;
uniform vec3 resolution;
uniform float ttime;
uniform float RePosX;
uniform float RePosY;
in vec2 vUV;

void main() {
    vec3 colour = texture(Texture1, vUV).rgb;
    float depth = texture(TextureDepth, vUV).r;
    vec2 texel = 1.0 / max(resolution.xy, vec2(1.0));
    float crowd = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 o = vec2(k == 0 ? 2.0 : (k == 1 ? -2.0 : 0.0), k == 2 ? 2.0 : (k == 3 ? -2.0 : 0.0)) * texel;
        crowd += clamp((depth - texture(TextureDepth, vUV + o).r) * 400.0, 0.0, 1.0);
    }
    colour *= 1.0 - 0.12 * crowd;
    if (depth >= 1.0) {
        vec2 skyUV = vec2(0.25 + vUV.x * 0.25 + RePosX * 2000.0, 0.34 + vUV.y * 0.32 + RePosY * 2000.0);
        colour = texture(MyTextureSky, skyUV).rgb * 0.55 + vec3(0.02, 0.03, 0.06);
    }
    colour = pow(colour, vec3(0.95, 1.0, 1.08));
    vec2 v = vUV - vec2(0.5);
    colour *= 1.0 - 0.5 * dot(v, v) * 1.6;
    float fade = clamp(ttime / 2.0, 0.0, 1.0) * clamp((33.6 - ttime) / 2.0, 0.0, 1.0);
    gl_FragColor = vec4(colour * fade, 1.0);
}
