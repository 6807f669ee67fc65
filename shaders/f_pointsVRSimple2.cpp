#version 330 compatibility
// The overlay's lines in their own colour; "IsPedestal" dims them when the overlay sits on a pedestal.
uniform float IsPedestal;
in vec4 vColor;

void main() {
    gl_FragColor = vec4(vColor.rgb * (1.0 - 0.5 * clamp(IsPedestal, 0.0, 1.0)), vColor.a);
}
