#version 330 compatibility
// The meshes' looks by "object": 0 dark bronze with a warm rim, 1 veined marble, 2 a dark monument
// outlined by a cold glow, 3 the island's rock and moss by height and slope, 4 to 6 far islands fading
// into the haze. "Refl" 1 copies are dimmed reflections. Writes colour, glow and the eye distance
// (red, 0..1 over 64 units) like the particles do.
uniform float object;
uniform float Refl;
uniform float ttime;
in vec3 vNormal;
in vec3 vColour;
in vec3 vWorld;
in float vDistance;

float Hash(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }

void main() {
    vec3 n = normalize(vNormal + vec3(0.0, 1e-4, 0.0));
    vec3 light = normalize(vec3(0.55, 0.75, -0.3));
    float diffuse = max(dot(n, light), 0.0);
    float facing = abs(n.x);  // the camera looks along -x
    float rim = pow(1.0 - facing, 3.0);
    int o = int(object + 0.5);
    vec3 colour;
    float glow = 0.0;
    if (o == 0) {
        colour = vec3(0.32, 0.2, 0.12) * (0.25 + diffuse) + vec3(1.0, 0.6, 0.3) * rim * 0.6;
        glow = rim * 0.4;
    } else if (o == 1) {
        float vein = sin(vWorld.y * 9.0 + sin(vWorld.z * 7.0) * 2.0 + vWorld.x * 3.0);
        vec3 marble = mix(vec3(0.85, 0.84, 0.8), vec3(0.6, 0.62, 0.66), smoothstep(0.9, 1.0, vein) * 0.6);
        colour = marble * (0.3 + 0.8 * diffuse) + vec3(0.5, 0.6, 0.8) * rim * 0.25;
        glow = rim * 0.15;
    } else if (o == 2) {
        colour = vec3(0.03, 0.035, 0.05) + vec3(0.3, 0.5, 0.9) * rim * 0.8;
        glow = rim * 0.9;
    } else {
        float height = clamp((vWorld.y + 1.9) * 1.5, 0.0, 1.0);
        vec3 rock = mix(vec3(0.2, 0.18, 0.16), vec3(0.32, 0.36, 0.22), smoothstep(0.6, 0.95, n.y));
        colour = mix(vColour, rock, 0.5) * (0.25 + 0.75 * diffuse) * (0.7 + 0.3 * height);
        colour *= 0.92 + 0.16 * Hash(floor(vWorld * 6.0));
        if (o >= 4) colour = mix(colour, vec3(0.09, 0.1, 0.13), 0.6);
    }
    if (Refl > 0.5) {
        colour *= 0.28;
        glow *= 0.3;
    }
    float haze = clamp((vDistance - 12.0) / 60.0, 0.0, 0.8);
    colour = mix(colour, vec3(0.1, 0.11, 0.14), haze);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * glow, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
