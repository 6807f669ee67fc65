#version 330 compatibility
// The standing figures: near-black silhouettes against the mist with a thin pale rim from the disc's
// side ("IsShadow" set draws them flat black), fading into the mist with distance.
uniform float ttime;
uniform float IsShadow;
uniform float PosY;
in vec3 vNormal;
in vec3 vColour;
in float vDistance;

void main() {
    vec3 n = normalize(vNormal);
    float rim = pow(1.0 - abs(n.z), 4.0) * max(n.y * 0.5 + 0.5, 0.0);
    vec3 colour = vColour * 0.08 + vec3(0.7, 0.68, 0.66) * rim * 0.5;
    colour = IsShadow > 0.5 ? vec3(0.0) : colour;
    float mist = 1.0 - exp(-max(vDistance - 6.0, 0.0) * 0.05);
    colour = mix(colour, vec3(0.8), mist);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(clamp(vDistance / 64.0, 0.0, 1.0), 0.0, 0.0, 1.0);
}
