#version 330 compatibility
// The frame quad: the floral tile ("texture2d_floral", unit 12) as green lace. Only the drawn
// strokes of the tile remain; the gaps between them are discarded, so the scan shows through. The
// lace breathes with "ttime" and fades towards both ends of the frame. "IsFrame" 1 would draw the
// whole tile as a solid panel.
uniform sampler2D texture2d_floral;
uniform float ttime;
uniform float IsFrame;
in vec2 vTexCoord;
in float vAcross;

void main() {
    vec3 tile = texture(texture2d_floral, vTexCoord).rgb;
    float ink = max(max(tile.r, tile.g), tile.b);
    if (IsFrame < 0.5 && ink < 0.35) discard;
    float ends = smoothstep(0.0, 0.15, vAcross) * smoothstep(1.0, 0.85, vAcross);
    float breathe = 0.8 + 0.2 * sin(ttime * 0.9 + vTexCoord.x * 0.6);
    vec3 green = mix(vec3(0.05, 0.35, 0.18), vec3(0.45, 1.0, 0.6), tile.g) * ink * breathe * ends;
    gl_FragData[0] = vec4(green, 1.0);
    gl_FragData[1] = vec4(green * 0.4, 1.0);
    gl_FragData[2] = vec4(0.5, 0.0, 0.0, 1.0);
}
