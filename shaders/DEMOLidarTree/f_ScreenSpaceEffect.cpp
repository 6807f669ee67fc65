#version 330 compatibility
// The lidar-tree scene's post pass over the resolved eye target: a soft bloom of the bright points
// (eight taps on a ring), a slight colour split towards the corners, a faint sky where no point was
// drawn, a vignette and a fine grain; the picture fades in over the clock's first 2 s (from -10 s),
// flashes and settles at the wipe (43.6 s) and fades out over the last 2 s before 96 s.
//
// Inputs: "Texture1" the scene colour, "Texture1Depth" its depth, "Skybox" the sky cross, "time" the
// scene clock, "resolution" (width, height, 0), "mouse" and "PosY" the pointer, "MVP" the engine's
// camera (unused by this pass); "SkyFromScreen" where each pixel's direction shows on the picture of
// the view straight ahead (the faint sky is laid on that picture, so on the headset it stays in the
// world as the head turns, as the scene's points, walkers and sky cube do there: across, the band runs
// on round the cross's other faces; above and below the picture's reach it is mirrored back, so it
// covers the eye wherever the head turns).
uniform sampler2D Texture1;
uniform sampler2D Texture1Depth;
uniform sampler2D Skybox;
uniform float time;
uniform float PosY;
uniform vec3 resolution;
uniform vec3 mouse;
uniform mat4 MVP;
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

float Grain(vec2 p, float t) { return fract(sin(dot(p + fract(t) * 17.0, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec2 texel = 1.0 / max(resolution.xy, vec2(1.0));
    vec2 frame = vec2(textureSize(Texture1, 0));
    vec2 fromCentre = vUV - 0.5;
    vec2 split = fromCentre * texel * 6.0;
    vec3 colour;
    colour.r = texture(Texture1, Inside(vUV + split, frame)).r;
    colour.g = texture(Texture1, vUV).g;
    colour.b = texture(Texture1, Inside(vUV - split, frame)).b;

    vec3 bloom = vec3(0.0);
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.7853982 + 0.39;
        vec3 tap = texture(Texture1, Inside(vUV + vec2(cos(a), sin(a)) * texel * 3.5, frame)).rgb;
        bloom += max(tap - 0.35, 0.0);
    }
    colour += bloom * 0.22;

    float depth = texture(Texture1Depth, vUV).r;
    vec2 place = SkyPlace(vUV);
    if (depth >= 1.0) colour += texture(Skybox, vec2(0.25 + place.x * 0.25, 0.34 + Folded(place.y) * 0.32)).rgb * 0.03;

    colour *= 1.0 - 0.9 * dot(fromCentre, fromCentre);
    colour += (Grain(gl_FragCoord.xy, time) - 0.5) * 0.025;
    float flash = time > 43.6 ? exp(-(time - 43.6) * 3.0) : 0.0;
    colour += vec3(0.5, 0.6, 0.7) * flash * 0.4;
    float fade = clamp((time + 10.0) / 2.0, 0.0, 1.0) * clamp((96.0 - time) / 2.0, 0.0, 1.0);
    gl_FragColor = vec4(max(colour, 0.0) * fade, 1.0);
}
