// <px>_szene: the frozen scene (0..1) scaled to the output.
#include "vw_kopf.glsl"

layout(binding = 0) uniform sampler2D szene;

void main() { farbe = vec4(vwUV(szene, vwLin, uv).rgb, 1.0); }
