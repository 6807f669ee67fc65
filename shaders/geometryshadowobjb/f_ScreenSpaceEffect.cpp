#version 330 compatibility
// The screen-space pass, drawn over the finished post picture. Where the eye target holds geometry
// ("Texture1Depth" nearer than the far plane) the fragment is dropped and the picture below stays.
// Everywhere else the pixel's view ray, from the camera's eye ("PosV") through the pixel on the far
// plane of the view-projection ("MVP", inverted), meets either a still pool on the ground plane
// y = 0 or the sky: the "Sample" panorama wrapped round the viewer, its horizon at the picture's foot,
// drifting slowly with "time", with a low sun ahead of the camera that the pointer ("mouse") sways. The pool
// mirrors that sky, rippled by rings that spread with time from below the point the camera looks at
// ("DirV"), mirrors the geometry standing in it by a short march through the depth picture
// ("Texture1"), and fades into the haze of the horizon. "resolution" is not read.
uniform sampler2D Texture1;
uniform sampler2D Texture1Depth;
uniform sampler2D Sample;
uniform vec3 PosV;
uniform vec3 DirV;
uniform vec3 mouse;
uniform float time;
uniform mat4 MVP;

in vec2 vUV;

const float kPi = 3.14159265;
const int kMarchSteps = 6;

// p moved inside the texel centres of a texture of the given size: the resolved colour texture
// repeats, and a linear read less than half a texel from an edge would blend in the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

// Low in the sky a little to the right of where the camera looks.
vec3 SunDirection() {
    vec2 ahead = DirV.xz - PosV.xz;
    float bearing = atan(ahead.y, ahead.x) + 0.35 + 0.02 * clamp(mouse.x, -5.0, 5.0);
    return normalize(vec3(cos(bearing), 0.13, sin(bearing)));
}

// The panorama seen along d (d.y below 0 sees the horizon row) and the sun's disc and halo.
vec3 Sky(vec3 d) {
    float azimuth = fract(atan(d.z, d.x) / (2.0 * kPi) + 0.5 + time * 0.003);
    float elevation = asin(clamp(d.y, 0.0, 1.0)) / (0.5 * kPi);
    vec3 sky = textureLod(Sample, vec2(azimuth, clamp(1.0 - elevation, 0.002, 0.998)), 0.0).rgb;
    float toSun = max(dot(d, SunDirection()), 0.0);
    return sky + vec3(1.0, 0.92, 0.75) * pow(toSun, 3000.0) * 2.5 + vec3(1.0, 0.55, 0.25) * pow(toSun, 14.0) * 0.22;
}

void main() {
    if (textureLod(Texture1Depth, vUV, 0.0).r < 0.99999) discard;

    mat4 toWorld = inverse(MVP);
    vec4 far = toWorld * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - PosV);

    vec3 colour = Sky(d);
    if (PosV.y > 0.0 && d.y < -1e-4) {
        float t = -PosV.y / d.y;
        vec3 hit = PosV + d * t;

        // Rings from below the point the camera looks at, and a slow cross swell.
        vec2 away = hit.xz - DirV.xz;
        float r = length(away) + 1e-4;
        float ring = cos(r * 9.0 - time * 2.4) * exp(-r * 0.12);
        vec2 slope = away / r * ring * 0.05 + 0.012 * vec2(sin(hit.x * 3.1 + time * 0.8), cos(hit.z * 2.3 - time * 0.6));
        vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
        vec3 bounce = reflect(d, n);
        bounce.y = abs(bounce.y);

        float facing = clamp(dot(-d, n), 0.0, 1.0);
        float fresnel = 0.02 + 0.98 * pow(1.0 - facing, 5.0);
        vec3 mirrored = Sky(bounce);

        // The geometry above the pool: march the bounced ray and take the first point behind what
        // the depth picture holds.
        float stride = 0.04 * t + 0.02;
        for (int k = 1; k <= kMarchSteps; ++k) {
            vec4 c = MVP * vec4(hit + bounce * stride * float(k), 1.0);
            if (c.w <= 0.0) break;
            vec3 s = c.xyz / c.w * 0.5 + 0.5;
            if (any(lessThan(s.xy, vec2(0.0))) || any(greaterThan(s.xy, vec2(1.0)))) break;
            float held = textureLod(Texture1Depth, s.xy, 0.0).r;
            if (held < 0.99999 && held < s.z) {
                mirrored = mix(mirrored, textureLod(Texture1, Inside(s.xy, vec2(textureSize(Texture1, 0))), 0.0).rgb, 0.8 - 0.1 * float(k));
                break;
            }
        }

        vec3 deep = vec3(0.015, 0.05, 0.075) + vec3(0.02, 0.05, 0.05) * (0.5 + 0.5 * ring);
        vec3 pool = mix(deep, mirrored, fresnel);
        float haze = 1.0 - exp(-t * 0.035);
        // The haze takes the sky just above the ridges.
        colour = mix(pool, Sky(normalize(vec3(d.x, 0.25 * length(d.xz), d.z))), haze);
    }
    gl_FragData[0] = vec4(colour, 1.0);
}
