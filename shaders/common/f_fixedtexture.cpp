#version 330 compatibility
// Textured fixed-function stand-in (modulate): the texture on unit 0 times the interpolated colour.
uniform sampler2D Texture0;
in vec4 vColor;
in vec2 vTexCoord;

void main() {
    gl_FragColor = texture(Texture0, vTexCoord) * vColor;
}
