#version 330 compatibility
// The show's post pass: composes the resolved scene with its glow, a soft occlusion from the depth
// buffer, the video frame as a graded backdrop where no particle stands, the two credit images at their
// moments, and finishes the picture: filmic tone curve, split toning, chromatic fringe, vignette,
// film grain, and the fades at the show's start and end.
//
// Inputs: "Texture1" the scene colour, "Texture2" the particles' glow, "Texture3" eye distance (red,
// 0..1 over 64 units) and glow amount (green), "TextureDepth" the depth buffer; "VideoTexture",
// "Credit1", "Credit2" images whose first row is the picture's top, bytes in blue, green, red order;
// "ttime" the scene time in seconds; "PosX", "PosY" the mouse.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;
uniform sampler2D VideoTexture;
uniform sampler2D Credit1;
uniform sampler2D Credit2;
uniform float ttime;
uniform float PosX;
uniform float PosY;

in vec2 vUV;

const float kBeatsPerSecond = 130.0 / 60.0;

// 1 inside [a, b], easing in and out over `ramp` seconds on each side.
float Window(float t, float a, float b, float ramp) {
    return smoothstep(a - ramp, a, t) * (1.0 - smoothstep(b, b + ramp, t));
}

// How much of the video shows behind the particles, shot by shot; none under the top views and while
// the particles themselves form the video.
float VideoBackdrop(float t) {
    return 0.24 * Window(t, 0.8, 19.5, 0.8) + 0.12 * Window(t, 20.5, 39.5, 0.5) +
           0.18 * Window(t, 55.0, 80.5, 0.6) + 0.12 * Window(t, 101.5, 154.5, 0.6) +
           0.2 * Window(t, 155.5, 175.0, 0.8);
}

vec3 ImageColour(sampler2D image, vec2 uv) { return texture(image, vec2(uv.x, 1.0 - uv.y)).bgr; }

float Luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float Grain(vec2 p, float t) {
    vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973) + fract(t * 7.31));
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z) - 0.5;
}

// A filmic shoulder that keeps colours from clipping hard.
vec3 ToneCurve(vec3 x) {
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}

void main() {
    vec2 uv = vUV;
    vec2 size = vec2(textureSize(Texture1, 0));
    vec2 texel = 1.0 / size;
    float t = ttime;
    float beat = t * kBeatsPerSecond;
    float pulse = exp(-fract(beat) * 6.0);

    // Scene with a slight chromatic fringe towards the corners.
    vec2 fromCentre = uv - 0.5;
    vec2 fringe = fromCentre * dot(fromCentre, fromCentre) * 0.012;
    vec3 scene;
    scene.r = texture(Texture1, uv + fringe).r;
    scene.g = texture(Texture1, uv).g;
    scene.b = texture(Texture1, uv - fringe).b;

    // Glow: two rings of taps over the glow buffer, wide enough to read as light around the points.
    float scale = size.y / 720.0;
    vec3 bloom = vec3(0.0);
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982;
        vec2 d = vec2(cos(a), sin(a)) * texel;
        bloom += texture(Texture2, uv + d * 3.5 * scale).rgb * 0.08;
        bloom += texture(Texture2, uv + vec2(d.y, -d.x) * 11.0 * scale * 0.92 + d * 4.0 * scale).rgb * 0.05;
    }
    bloom += texture(Texture2, uv).rgb * 0.3;

    // Soft occlusion: points standing in front of their neighbourhood darken what lies behind them.
    float depth = texture(TextureDepth, uv).r;
    float distance = texture(Texture3, uv).r * 64.0;
    float occlusion = 0.0;
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * 1.5707963 + 0.4;
        vec2 d = vec2(cos(a), sin(a)) * texel * 5.0 * scale;
        float around = texture(Texture3, uv + d).r * 64.0;
        occlusion += clamp((distance - around) * 0.6, 0.0, 1.0) * step(0.001, around);
    }
    scene *= 1.0 - occlusion * 0.12;

    // The video as a backdrop where no particle stands: duotone graded, a touch blurred and zoomed.
    float empty = step(0.99999, depth);
    vec2 videoUV = (uv - 0.5) * 0.94 + 0.5;
    vec3 video = ImageColour(VideoTexture, videoUV) * 0.5 +
                 ImageColour(VideoTexture, videoUV + texel * 2.0) * 0.25 +
                 ImageColour(VideoTexture, videoUV - texel * 2.0) * 0.25;
    float videoLight = Luminance(video);
    vec3 duotone = mix(vec3(0.02, 0.05, 0.12), vec3(0.95, 0.55, 0.35), videoLight);
    vec3 backdrop = mix(duotone, video, 0.35) * VideoBackdrop(t) * (1.0 + pulse * 0.25);
    vec3 colour = scene + backdrop * mix(0.35, 1.0, empty);

    // A faint radial sky so that empty frames are never flat black.
    colour += vec3(0.012, 0.018, 0.035) * (1.0 - length(fromCentre) * 1.2);

    colour += bloom * (1.1 + pulse * 0.35);

    // Credits, with a little glow of their own.
    float credit1 = Window(t, 13.0, 18.8, 0.8);
    float credit2 = Window(t, 158.5, 170.5, 1.2);
    if (credit1 + credit2 > 0.0) {
        vec3 c1 = ImageColour(Credit1, uv);
        vec3 c2 = ImageColour(Credit2, uv);
        vec3 halo1 = ImageColour(Credit1, uv + texel * 6.0) + ImageColour(Credit1, uv - texel * 6.0);
        vec3 halo2 = ImageColour(Credit2, uv + texel * 6.0) + ImageColour(Credit2, uv - texel * 6.0);
        colour = colour * (1.0 - 0.5 * Luminance(c1) * credit1) + (c1 + halo1 * 0.15) * credit1;
        colour = colour * (1.0 - 0.5 * Luminance(c2) * credit2) + (c2 + halo2 * 0.15) * credit2;
    }

    // Grade: exposure with the beat, tone curve, cool shadows and warm highlights, a little more
    // saturation.
    colour *= 1.05 + pulse * 0.06;
    colour = ToneCurve(colour);
    float light = Luminance(colour);
    colour += mix(vec3(-0.01, 0.008, 0.03), vec3(0.03, 0.012, -0.02), smoothstep(0.1, 0.7, light));
    colour = mix(vec3(light), colour, 1.12);

    // Vignette, nudged a little by the mouse.
    vec2 centre = vec2(0.5) + vec2(PosX, PosY) * 0.004;
    vec2 v = (uv - centre) * vec2(size.x / size.y, 1.0);
    colour *= 1.0 - smoothstep(0.35, 1.05, length(v)) * 0.55;

    colour += Grain(uv * size, t) * 0.035;

    float fade = smoothstep(0.0, 1.0, t) * (1.0 - smoothstep(174.0, 176.0, t));
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0) * fade, 1.0);
}
