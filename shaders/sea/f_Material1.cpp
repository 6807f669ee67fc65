#version 330 compatibility
// The statue above the sea: pale stone tinted by the mesh's colours, lit from above, with the sky
// ("texture2d_sky2") and the reflection picture ("texture2d_reflection") as its surroundings.
// Outputs: 0 the colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_reflection;
uniform sampler2D texture2d_sky2;
uniform float ttime;

in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
in vec4 vLight;
in float vDistance;

void main() {
    vec3 n = normalize(vNormal + vec3(1e-6));
    float key = max(dot(n, normalize(vec3(0.3, 1.0, 0.2))), 0.0);
    vec2 around = n.xz * 0.5 + 0.5;
    vec3 sky = texture(texture2d_sky2, around).rgb;
    vec3 mirrored = texture(texture2d_reflection, around + vec2(0.0, sin(ttime * 0.3) * 0.05)).rgb;
    vec3 stone = vec3(0.8) * (0.6 + 0.4 * clamp(vColour.rgb, 0.0, 1.0));
    vec3 colour = stone * (0.25 + 0.75 * key) + 0.2 * mix(sky, mirrored, 0.5);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 40.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
