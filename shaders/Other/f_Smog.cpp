/*
 * Sums three octaves of smoothed lattice noise, sliding with ttime, into a haze that scales the
 * colour and, shaped by edge and vFade, the alpha.
 */
#version 330 compatibility
// Soft, layered haze from value noise, brightest in the middle of each sheet.
uniform float ttime;
in vec2 vTexCoord;
in float vFade;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    // Zero slope at 0 and 1 hides creases between noise cells.
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x),
               u.y);
}

void main() {
    vec2 p = vTexCoord * 4.0 + vec2(ttime * 0.03, 0.0);
    float haze = Noise(p) * 0.5 + Noise(p * 2.1) * 0.3 + Noise(p * 4.3) * 0.2;
    // Falls from 1 at the centre to 0 at radius 0.5; at corner (0,0) it is about -0.41, so alpha
    // needs the clamp.
    float edge = 1.0 - length(vTexCoord - 0.5) * 2.0;
    float alpha = clamp(haze * edge, 0.0, 1.0) * vFade * 0.35;
    gl_FragData[0] = vec4(vec3(0.55, 0.6, 0.7) * haze, alpha);
    gl_FragData[1] = vec4(0.0);
    gl_FragData[2] = vec4(0.0);
}
