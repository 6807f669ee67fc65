#version 330 compatibility
// The town's second post pass: the first pass's picture ("Texture1") smeared back along the optical
// flow between the last two frames ("TextureFlow", unit 11: red 2 fx + 128 and green 2 fy + 128, in
// quarter-size pixels, y up the screen), so whatever moves is drawn out along its motion; the smear
// is warmed towards the smog's red where the motion is strongest. Then a vignette, and a fade in from black over the first
// two seconds of "ttime".
uniform sampler2D Texture1;
uniform sampler2D TextureFlow;
uniform float ttime;
in vec2 vUV;

// p moved inside the texel centres of a texture of the given size: the resolved scene textures and
// the quarter-size flow repeat, and a linear read less than half a texel from an edge would blend in
// the opposite edge.
vec2 Inside(vec2 p, vec2 size) {
    vec2 edge = 0.5 / size;
    return clamp(p, edge, 1.0 - edge);
}

void main() {
    vec2 size = vec2(textureSize(Texture1, 0));
    vec2 flow = (texture(TextureFlow, Inside(vUV, vec2(textureSize(TextureFlow, 0)))).rg * 255.0 - 128.0) * 0.5;
    // Quarter-size pixels to this picture's texture units. The flow comes from a copy read back with
    // its rows running up the screen, as this picture's rows do: its y already points up.
    vec2 step = flow * 4.0 / size;
    vec3 colour = texture(Texture1, vUV).rgb;
    vec3 trail = vec3(0.0);
    for (int k = 1; k <= 5; ++k) trail += texture(Texture1, Inside(vUV - step * float(k) * 0.4, size)).rgb;
    float motion = clamp(length(flow) * 0.25, 0.0, 1.0);
    colour = mix(colour, max(colour, trail / 5.0), 0.7);
    colour += vec3(0.25, 0.05, 0.03) * motion * (trail.r / 5.0);
    vec2 v = vUV - 0.5;
    colour *= 1.0 - 1.1 * dot(v, v);
    gl_FragColor = vec4(colour * clamp(ttime / 2.0, 0.0, 1.0), 1.0);
}
