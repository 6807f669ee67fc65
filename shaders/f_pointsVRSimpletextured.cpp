#version 330 compatibility
// The texture "MyTexture" modulated by the fixed-function colour.
uniform sampler2D MyTexture;

in vec2 vUV;
in vec4 vColour;

void main() { gl_FragColor = texture(MyTexture, vUV) * vColour; }
