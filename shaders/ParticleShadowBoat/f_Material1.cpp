#version 330 compatibility
// The island's two looks by "object": 0 the sea bed, rock and weed in the green dark under the water,
// lit by moving caustics; 1 the far island, a dark shape against the horizon's glow with a thin
// moonlit edge. Writes colour, glow and the eye distance (red, 0..1 over 64 units) like the particles.
uniform float object;
uniform float ttime;
uniform float PosY;
in vec3 vNormal;
in vec3 vColour;
in vec3 vWorld;
in float vDistance;

void main() {
    vec3 n = normalize(vNormal + vec3(0.0, 1e-4, 0.0));
    vec3 colour;
    float glow = 0.0;
    if (object < 0.5) {
        vec2 p = vWorld.xz;
        float caustic = sin(p.x * 5.3 + ttime * 1.4 + sin(p.y * 3.7)) * sin(p.y * 4.9 - ttime * 1.1 + sin(p.x * 3.1));
        caustic = pow(abs(caustic), 4.0);
        vec3 bed = mix(vColour, vec3(0.1, 0.16, 0.14), 0.5) * (0.04 + 0.05 * n.y);
        colour = bed + vec3(0.05, 0.11, 0.11) * caustic * 0.25;
        colour *= 1.0 - smoothstep(8.0, 22.0, length(p));
    } else {
        float edge = pow(1.0 - abs(n.y), 2.0) * max(n.x, 0.0);
        colour = vec3(0.012, 0.014, 0.02) + vec3(0.12, 0.14, 0.2) * edge;
    }
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * glow, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), clamp(glow * 0.25, 0.0, 1.0), 0.0, 1.0);
}
