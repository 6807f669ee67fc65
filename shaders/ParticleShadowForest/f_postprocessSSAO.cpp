#version 330 compatibility
// The forest's post pass: the resolved scene with a soft bloom of the leaves' glow, a light occlusion
// from the eye distances that darkens the trees' crowns, then a cool paper grade: lifted blacks, a
// faint blue in the shadows, a pale vignette that follows the mouse's height, fine grain, and the
// fades at the start and at the end (29.85 s).
//
// Inputs: "Texture1" the scene colour, "Texture2" the glow, "Texture3" eye distance (red, 0..1 over 64
// units), "TextureDepth" the depth buffer; "ttime" the scene time; "PosY" the mouse. Cost: 17
// texture reads a pixel, all at level 0.
//
// The scene clears every output to the mist's grey, so where a pixel shows the background its glow
// and distance hold that grey too. The scene's surfaces write 0 into the distance output's blue, so
// that blue over the grey is the background's share of the pixel (the resolve averages the
// samples), and that share of the grey is taken off the glow and the distance before they are used:
// the background neither blooms nor counts as far away.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;
uniform float ttime;
uniform float PosY;

in vec2 vUV;

const float kMist = 0.8;

// p moved inside the texel centres of a texture of the given size: the resolved scene textures
// repeat, and a linear read less than half a texel from an edge would blend in the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

float BackgroundShare(vec3 distanceTexel) { return clamp(distanceTexel.b / kMist, 0.0, 1.0); }

vec3 GlowAt(vec2 uv) {
    float background = BackgroundShare(textureLod(Texture3, uv, 0.0).rgb);
    return max(textureLod(Texture2, uv, 0.0).rgb - kMist * background, 0.0);
}

// Eye distance in units.
float DistanceAt(vec2 uv) {
    vec3 texel = textureLod(Texture3, uv, 0.0).rgb;
    return max(texel.r - kMist * BackgroundShare(texel), 0.0) * 64.0;
}

float Grain(vec2 p, float t) {
    vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973) + fract(t * 5.17));
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z) - 0.5;
}

void main() {
    vec2 uv = vUV;
    vec2 size = vec2(textureSize(Texture1, 0));
    vec2 texel = 1.0 / size;
    float scale = size.y / 720.0;
    vec3 scene = textureLod(Texture1, uv, 0.0).rgb;

    vec3 bloom = GlowAt(uv) * 0.4;
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * 1.5707963 + 0.4;
        bloom += GlowAt(Inside(uv + vec2(cos(a), sin(a)) * texel * 6.0 * scale, size)) * 0.15;
    }

    float distance = DistanceAt(uv);
    float occlusion = 0.0;
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * 1.5707963 + 1.1;
        float around = DistanceAt(Inside(uv + vec2(cos(a), sin(a)) * texel * 3.0 * scale, size));
        occlusion += clamp((distance - around) * 0.6, 0.0, 1.0);
    }
    float depth = textureLod(TextureDepth, uv, 0.0).r;
    scene *= 1.0 - occlusion * 0.1 * step(depth, 0.99999);

    vec3 colour = scene + bloom;
    float light = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = mix(colour * vec3(0.9, 0.95, 1.05), colour, smoothstep(0.1, 0.6, light));
    colour = colour * 0.94 + 0.04;

    vec2 v = (uv - vec2(0.5, 0.5 + PosY * 0.01)) * vec2(size.x / size.y, 1.0);
    colour *= 1.0 - smoothstep(0.45, 1.1, length(v)) * 0.35;
    colour += Grain(uv * size, ttime) * 0.02;

    float fade = smoothstep(0.0, 1.5, ttime) * (1.0 - smoothstep(28.6, 29.85, ttime));
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0) * fade, 1.0);
}
