#version 330 compatibility
// The night sea's post pass: the resolved scene with a wide soft bloom of its glow, a light occlusion
// from the eye distances, then a moonlit grade: a gentle tone curve, blue-green shadows, silver
// highlights, a halo around the brightest glints, a vignette that follows the mouse's height, fine
// grain, and the fades at the scene's start (-2 s) and end (71.1 s).
//
// Inputs: "Texture1" the scene colour, "Texture2" the glow, "Texture3" eye distance (red, 0..1 over 64
// units) and glow amount (green), "TextureDepth" the depth buffer; "ttime" the scene time; "PosY" the
// mouse. Cost: 14 texture reads a pixel, all at level 0 (the software rasteriser takes every read of
// every branch).
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;
uniform float ttime;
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
    vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973) + fract(t * 5.17));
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

    // Two rings of glow samples: a tight one for the halo, a wide one for the night's haze of light.
    vec3 bloom = textureLod(Texture2, uv, 0.0).rgb * 0.35;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982 + float(k & 1) * 0.3926991;
        float radius = (k & 1) == 0 ? 5.0 : 16.0;
        float weight = (k & 1) == 0 ? 0.16 : 0.12;
        bloom += textureLod(Texture2, Inside(uv + vec2(cos(a), sin(a)) * texel * radius * scale, size), 0.0).rgb *
                 weight;
    }

    float distance = textureLod(Texture3, uv, 0.0).r * 64.0;
    float occlusion = 0.0;
    for (int k = 0; k < 3; ++k) {
        float a = float(k) * 2.0943951 + 0.4;
        vec2 d = vec2(cos(a), sin(a)) * texel * 4.0 * scale;
        float around = textureLod(Texture3, Inside(uv + d, size), 0.0).r * 64.0;
        occlusion += clamp((distance - around) * 0.7, 0.0, 1.0);
    }
    float depth = textureLod(TextureDepth, uv, 0.0).r;
    scene *= 1.0 - occlusion * 0.12 * step(depth, 0.99999);

    vec3 colour = scene * 2.0 + bloom * vec3(0.9, 0.95, 1.1) * 1.5;
    colour = ToneCurve(colour * 1.2);
    float light = Luminance(colour);
    vec3 shadows = colour * vec3(0.78, 0.95, 1.08);
    vec3 highlights = mix(colour, vec3(light), 0.25) * vec3(1.02, 1.02, 1.06);
    colour = mix(shadows, highlights, smoothstep(0.2, 0.8, light));

    vec2 centre = vec2(0.5, 0.5 + PosY * 0.01);
    vec2 v = (uv - centre) * vec2(size.x / size.y, 1.0);
    colour *= 1.0 - smoothstep(0.35, 1.05, length(v)) * 0.55;
    colour += Grain(uv * size, ttime) * 0.025;

    float fade = smoothstep(-2.0, -0.8, ttime) * (1.0 - smoothstep(70.0, 71.1, ttime));
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0) * fade, 1.0);
}
