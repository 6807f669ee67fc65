#version 330 compatibility
// The show's post pass: composes the resolved scene with its glow, a soft occlusion from the depth
// buffer, the video frame as a graded backdrop where no particle stands, the two credit images at their
// moments, and finishes the picture: filmic tone curve, split toning, chromatic fringe, vignette,
// film grain, and the fades at the show's start and end.
//
// Inputs: "Texture1" the scene colour, "Texture2" the particles' glow, "Texture3" eye distance (red,
// 0..1 over 64 units) and glow amount (green), "TextureDepth" the depth buffer; "VideoTexture",
// "Credit1", "Credit2" images whose first row is the picture's top, bytes in blue, green, red order;
// "ttime" the scene time in seconds; "PosX", "PosY" the mouse; "SkyFromScreen" where each pixel's
// direction shows on the picture of the view straight ahead (the video backdrop and the faint sky are
// laid on that picture, so on the headset they stay in the world as the head turns; the credits stay
// on the picture). Where the head turns further than that picture reaches, the video continues
// mirrored at its edges: it covers the eye wherever the head turns. The credits have level 0 only;
// their glow is a ring of reads around the pixel.
//
// Every read away from the pixel's own texel (fringe, glow, occlusion, video blur, credit glow) is
// kept inside the picture: the resolved scene textures repeat, and a linear read less than half a
// texel from an edge already blends in the opposite edge.
//
// Cost: the software rasteriser takes every texture read of the program for every pixel (it skips no
// branch), so the pass makes do with 29 reads, all at an explicit level (no derivatives to work out).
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
uniform mat4 SkyFromScreen = mat4(1.0);

in vec2 vUV;

// Where the pixel's direction shows on the picture of the view straight ahead: the picture's own
// place on the desktop (the identity), the head's turn undone on the headset.
vec2 SkyPlace(vec2 uv) {
    vec3 p = (SkyFromScreen * vec4(uv, 1.0, 0.0)).xyz;
    return p.xy / max(p.z, 1e-4);
}

// A place outside the picture folded back into it, the picture mirrored at each edge; a place inside
// it stays exactly as it is.
float Folded(float p) { return p >= 0.0 && p <= 1.0 ? p : 1.0 - abs(1.0 - mod(p, 2.0)); }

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

// p moved inside the texel centres of a texture of the given size.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

vec3 ImageColour(sampler2D image, vec2 uv) {
    return textureLod(image, vec2(uv.x, 1.0 - uv.y), 0.0).bgr;
}

// The soft light around an image's bright parts: the mean of four diagonal reads 5.5 texels out at
// level 0, each blending the texels around it.
vec3 ImageGlow(sampler2D image, vec2 uv) {
    vec2 size = vec2(textureSize(image, 0));
    vec2 p = vec2(uv.x, 1.0 - uv.y);
    vec2 d = 5.5 / size;
    vec3 sum = textureLod(image, Inside(p + vec2(d.x, d.y), size), 0.0).bgr +
               textureLod(image, Inside(p + vec2(-d.x, d.y), size), 0.0).bgr +
               textureLod(image, Inside(p + vec2(d.x, -d.y), size), 0.0).bgr +
               textureLod(image, Inside(p - d, size), 0.0).bgr;
    return sum * 0.25;
}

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
    scene.r = textureLod(Texture1, Inside(uv + fringe, size), 0.0).r;
    scene.g = textureLod(Texture1, uv, 0.0).g;
    scene.b = textureLod(Texture1, Inside(uv - fringe, size), 0.0).b;

    // Glow: a ring of taps over the glow buffer alternating between a near and a far radius (the far
    // ones turned half a step), wide enough to read as light around the points. Each bilinear tap
    // between texels already averages four.
    float scale = size.y / 720.0;
    vec3 bloom = textureLod(Texture2, uv, 0.0).rgb * 0.3;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982 + float(k & 1) * 0.3926991;
        float radius = (k & 1) == 0 ? 3.5 : 10.5;
        float weight = (k & 1) == 0 ? 0.16 : 0.1;
        bloom += textureLod(Texture2, Inside(uv + vec2(cos(a), sin(a)) * texel * radius * scale, size), 0.0).rgb *
                 weight;
    }

    // Soft occlusion: points standing in front of their neighbourhood darken what lies behind them.
    float depth = textureLod(TextureDepth, uv, 0.0).r;
    float distance = textureLod(Texture3, uv, 0.0).r * 64.0;
    float occlusion = 0.0;
    for (int k = 0; k < 3; ++k) {
        float a = float(k) * 2.0943951 + 0.4;
        vec2 d = vec2(cos(a), sin(a)) * texel * 5.0 * scale;
        float around = textureLod(Texture3, Inside(uv + d, size), 0.0).r * 64.0;
        occlusion += clamp((distance - around) * 0.6, 0.0, 1.0) * step(0.001, around);
    }
    scene *= 1.0 - occlusion * 0.16;

    // The video as a backdrop where no particle stands: duotone graded, a touch blurred and zoomed.
    float empty = step(0.99999, depth);
    vec2 place = SkyPlace(uv);
    vec2 videoUV = (vec2(Folded(place.x), Folded(place.y)) - 0.5) * 0.94 + 0.5;
    vec2 videoSize = vec2(textureSize(VideoTexture, 0));
    vec3 video = ImageColour(VideoTexture, Inside(videoUV + texel * vec2(1.5, 0.75), videoSize)) * 0.5 +
                 ImageColour(VideoTexture, Inside(videoUV - texel * vec2(1.5, 0.75), videoSize)) * 0.5;
    float videoLight = Luminance(video);
    vec3 duotone = mix(vec3(0.02, 0.05, 0.12), vec3(0.95, 0.55, 0.35), videoLight);
    vec3 backdrop = mix(duotone, video, 0.35) * VideoBackdrop(t) * (1.0 + pulse * 0.25);
    vec3 colour = scene + backdrop * mix(0.35, 1.0, empty);

    // A faint radial sky so that empty frames are never flat black.
    colour += vec3(0.012, 0.018, 0.035) * max(1.0 - length(place - 0.5) * 1.2, 0.0);

    colour += bloom * (1.1 + pulse * 0.35);

    // Credits, with a little glow of their own.
    float credit1 = Window(t, 13.0, 18.8, 0.8);
    float credit2 = Window(t, 158.5, 170.5, 1.2);
    if (credit1 + credit2 > 0.0) {
        vec3 c1 = ImageColour(Credit1, uv);
        vec3 c2 = ImageColour(Credit2, uv);
        vec3 halo1 = ImageGlow(Credit1, uv);
        vec3 halo2 = ImageGlow(Credit2, uv);
        colour = colour * (1.0 - 0.5 * Luminance(c1) * credit1) + (c1 + halo1 * 0.3) * credit1;
        colour = colour * (1.0 - 0.5 * Luminance(c2) * credit2) + (c2 + halo2 * 0.3) * credit2;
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
