#version 330 compatibility
// Black silhouettes: the eye target's three outputs as plain black with no glow, at the far distance
// mark of the occlusion pass, so the shapes cut clean holes out of whatever lies behind them.
in vec4 vColor;
in vec2 vTexCoord;

void main() {
    gl_FragData[0] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_FragData[2] = vec4(1.0, 0.0, 0.0, 1.0);
}
