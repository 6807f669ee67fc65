#version 330 compatibility
// The rainbow's post pass, which the skull scene shares: the resolved scene with its glow, a soft
// occlusion from the eye distances, then a warm, smoky grade: filmic tone curve, red-brown shadows and
// pale highlights, a vignette that follows the mouse's height, film grain, and the fades at the start
// and before "FadeOut".
//
// Inputs: "Texture1" the scene colour, "Texture2" the glow, "Texture3" eye distance (red, 0..1 over 64
// units) and glow amount (green), "TextureDepth" the depth buffer; "ttime" the scene time; "PosY" the
// mouse. Cost: 15 texture reads a pixel, all at level 0 (the software rasteriser takes every read of
// every branch).
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;
uniform float ttime;
uniform float FadeOut;  // the scene time the picture has faded out by; 0: it never fades out
uniform float PosY;

in vec2 vUV;

// p moved inside the texel centres of a texture of the given size: the resolved scene textures
// repeat, and a linear read less than half a texel from an edge would blend in the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

float Luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float Grain(vec2 p, float t) {
    vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973) + fract(t * 7.31));
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z) - 0.5;
}

vec3 ToneCurve(vec3 x) {
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}

void main() {
    vec2 uv = vUV;
    vec2 size = vec2(textureSize(Texture1, 0));
    vec2 texel = 1.0 / size;
    float scale = size.y / 720.0;
    vec3 scene = textureLod(Texture1, uv, 0.0).rgb;

    vec3 bloom = textureLod(Texture2, uv, 0.0).rgb * 0.3;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982 + float(k & 1) * 0.3926991;
        float radius = (k & 1) == 0 ? 4.0 : 12.0;
        float weight = (k & 1) == 0 ? 0.15 : 0.1;
        bloom += textureLod(Texture2, Inside(uv + vec2(cos(a), sin(a)) * texel * radius * scale, size), 0.0).rgb *
                 weight;
    }

    float distance = textureLod(Texture3, uv, 0.0).r * 64.0;
    float occlusion = 0.0;
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * 1.5707963 + 0.6;
        vec2 d = vec2(cos(a), sin(a)) * texel * 4.0 * scale;
        float around = textureLod(Texture3, Inside(uv + d, size), 0.0).r * 64.0;
        occlusion += clamp((distance - around) * 0.8, 0.0, 1.0);
    }
    float depth = textureLod(TextureDepth, uv, 0.0).r;
    scene *= 1.0 - occlusion * 0.12 * step(depth, 0.99999);

    vec3 colour = scene + bloom * 1.2;
    colour = ToneCurve(colour * 1.1);
    float light = Luminance(colour);
    colour = mix(colour * vec3(1.05, 0.82, 0.72), colour * vec3(1.0, 0.97, 0.92), smoothstep(0.15, 0.75, light));
    colour = mix(vec3(light), colour, 1.08);

    vec2 centre = vec2(0.5, 0.5 + PosY * 0.01);
    vec2 v = (uv - centre) * vec2(size.x / size.y, 1.0);
    colour *= 1.0 - smoothstep(0.3, 1.0, length(v)) * 0.6;
    colour += Grain(uv * size, ttime) * 0.03;

    float fade = smoothstep(0.0, 1.2, ttime);
    if (FadeOut > 0.0) fade *= 1.0 - smoothstep(FadeOut - 1.0, FadeOut, ttime);
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0) * fade, 1.0);
}
