#version 330 compatibility
// Town quarter's dust motes: faint warm specks fading with their life.
in float vLife;
layout(location = 0) out vec4 Colour;

void main() {
    Colour = vec4(vec3(1.0, 0.9, 0.75) * (0.3 + 0.7 * clamp(vLife, 0.0, 1.0)), 1.0);
}
