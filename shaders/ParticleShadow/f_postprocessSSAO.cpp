#version 330 compatibility
// The walker's post pass: the resolved scene with its glow and a soft occlusion from the eye
// distances, the sky image as the backdrop where nothing was drawn, then a dusk grade: filmic tone
// curve, cool shadows and warm highlights, vignette, film grain, and the fades at the scene's start
// (-4.5 s) and end (27 s).
//
// Inputs: "Texture1" the scene colour, "Texture2" the glow, "Texture3" eye distance (red, 0..1 over 64
// units) and glow amount (green), "TextureDepth" the depth buffer; "Sky" the 4 x 3 cross of the sky
// cube (first row the picture's top, red and blue in order), of which its middle band is the horizon;
// "resolution" the render size; "ttime" the scene time; "SkyFromScreen" where each pixel's direction
// shows on the picture of the view straight ahead (the sky band is laid on that picture, so on the
// headset the stars stay in the world as the head turns: across, the band runs on round the cross's
// other faces; above and below the picture's reach it is mirrored back, so it covers the eye wherever
// the head turns). Cost: 16 texture reads a pixel at level 0.
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform sampler2D Texture3;
uniform sampler2D TextureDepth;
uniform sampler2D Sky;
uniform vec3 resolution;
uniform float ttime;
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
    vec2 size = max(resolution.xy, vec2(1.0));
    vec2 texel = 1.0 / size;
    float scale = size.y / 720.0;
    vec2 frame = vec2(textureSize(Texture1, 0));
    vec3 scene = textureLod(Texture1, uv, 0.0).rgb;

    vec3 bloom = textureLod(Texture2, uv, 0.0).rgb * 0.3;
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982 + float(k & 1) * 0.3926991;
        float radius = (k & 1) == 0 ? 3.5 : 10.0;
        float weight = (k & 1) == 0 ? 0.15 : 0.1;
        bloom += textureLod(Texture2, Inside(uv + vec2(cos(a), sin(a)) * texel * radius * scale, frame), 0.0).rgb *
                 weight;
    }

    float distance = textureLod(Texture3, uv, 0.0).r * 64.0;
    float occlusion = 0.0;
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * 1.5707963 + 0.3;
        vec2 d = vec2(cos(a), sin(a)) * texel * 5.0 * scale;
        float around = textureLod(Texture3, Inside(uv + d, frame), 0.0).r * 64.0;
        occlusion += clamp((distance - around) * 0.5, 0.0, 1.0);
    }
    float depth = textureLod(TextureDepth, uv, 0.0).r;
    bool empty = depth > 0.99999;
    scene *= 1.0 - occlusion * 0.1;

    // The horizon band of the sky cross: a quarter of the image wide across the screen, the middle
    // third high; drawn dim behind the scene.
    vec2 place = SkyPlace(uv);
    vec2 skyUV = vec2(0.25 + place.x * 0.25 + ttime * 0.001, 1.0 - (1.0 / 3.0 + Folded(place.y) * (1.0 / 3.0)));
    vec3 sky = textureLod(Sky, skyUV, 0.0).rgb * 0.55;
    vec3 colour = empty ? sky + vec3(0.02, 0.025, 0.04) : scene;
    colour += bloom * 1.15;

    colour = ToneCurve(colour * 1.05);
    float light = Luminance(colour);
    colour += mix(vec3(-0.01, 0.004, 0.025), vec3(0.03, 0.012, -0.015), smoothstep(0.1, 0.7, light));
    vec2 v = (uv - 0.5) * vec2(size.x / size.y, 1.0);
    colour *= 1.0 - smoothstep(0.35, 1.05, length(v)) * 0.5;
    colour += Grain(uv * size, ttime) * 0.03;

    float fade = smoothstep(-4.5, -3.3, ttime) * (1.0 - smoothstep(26.0, 27.0, ttime));
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0) * fade, 1.0);
}
