#version 330 compatibility
// The statue above the sea: pale stone tinted by the mesh's colours, lit from a fixed key above (the
// scene hands this program no light matrix), with the sky ("texture2d_sky2") and the reflection
// picture ("texture2d_reflection") as its surroundings.
// Outputs: 0 the colour, 1 the glow, 2 the eye distance.
uniform sampler2D texture2d_depth;
uniform sampler2D texture2d_reflection;
uniform sampler2D texture2d_sky2;
uniform float ttime;

in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
in float vDistance;

// p moved inside the texel centres of a texture of the given size: the scene makes the reflection
// picture repeat (the sea plane tiles it), and a linear read less than half a texel from an edge
// would blend in the opposite edge, the surroundings behind the statue.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

void main() {
    vec3 n = normalize(vNormal + vec3(1e-6));
    float key = max(dot(n, normalize(vec3(0.3, 1.0, 0.2))), 0.0);
    vec2 around = n.xz * 0.5 + 0.5;
    vec3 sky = texture(texture2d_sky2, around).rgb;
    vec2 size = vec2(textureSize(texture2d_reflection, 0));
    vec3 mirrored = texture(texture2d_reflection, Inside(around + vec2(0.0, sin(ttime * 0.3) * 0.05), size)).rgb;
    vec3 stone = vec3(0.8) * (0.6 + 0.4 * clamp(vColour.rgb, 0.0, 1.0));
    vec3 colour = stone * (0.25 + 0.75 * key) + 0.2 * mix(sky, mirrored, 0.5);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 40.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
