#version 330 compatibility
// Both towns, fragment stage: each point lit by its baked openness (dark in the narrow yards, bright
// on the open streets and roofs) in the scan's cold palette, roofs tinted warmer by their height, and
// a slow pulse of light running down the streets with "ttime". Points are drawn round (the smoothing
// gives them their edge). Output 1 carries a little glow, output 2 the distance (0..1 over 200 units).
in float vValue;
in float vDistance;
in float vHeight;
uniform float ttime;
uniform float pass;
uniform float PosX;
uniform float PosY;

void main() {
    float open = clamp(vValue, 0.0, 1.0);
    float roof = smoothstep(2.5, 8.0, vHeight);
    vec3 cold = mix(vec3(0.3, 0.45, 0.8), vec3(0.75, 1.0, 1.35), open);
    vec3 colour = mix(cold, vec3(1.0, 0.82, 0.6) * (0.3 + 0.7 * open), roof * 0.6);
    float pulse = 0.5 + 0.5 * sin(vDistance * 0.35 - ttime * 2.0 + PosX * 0.01 + PosY * 0.01);
    colour *= (0.75 + 0.35 * pulse * pass);
    colour *= 0.4 + 0.6 * exp(-vDistance * 0.01);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(colour * 0.25 * pulse, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 200.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
