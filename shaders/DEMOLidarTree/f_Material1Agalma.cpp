#version 330 compatibility
// Statues, the logo plane and the birds, fragment stage: pale stone lit by a low key light from the
// front left and a cold rim from behind, in the dark grey of the wipe; a reflection ("Flip" 1 in the
// vertex stage) is dimmed and fades with its depth below the ground. Output 1 glows a little on the
// rim, output 2 holds the depth.
in vec3 vNormal;
in vec3 vColour;
in vec3 vWorld;
in float vFlip;
uniform float ttime;

void main() {
    vec3 n = normalize(vNormal + vec3(0.0, 0.0, 1e-5));
    vec3 key = normalize(vec3(-0.5, 0.6, -0.62));
    float diffuse = max(dot(n, key), 0.0);
    float rim = pow(1.0 - abs(n.z), 3.0);
    vec3 stone = vColour * mix(vec3(0.95, 0.92, 0.86), vec3(1.0), 0.5);
    vec3 colour = stone * (0.08 + 0.9 * diffuse) + vec3(0.35, 0.45, 0.6) * rim * 0.35;
    if (vFlip > 0.5) colour *= 0.3 * exp(vWorld.y * 1.5);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(vec3(0.35, 0.45, 0.6) * rim * 0.2, 1.0);
    gl_FragData[2] = vec4(clamp(gl_FragCoord.z, 0.0, 1.0), 0.0, 0.0, 1.0);
}
