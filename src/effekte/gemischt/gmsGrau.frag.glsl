// Sand-Zerfall: fixed-point grey 0..255 of the frame.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;

void main() { farbe = vec4(float(gmGrau8(texelFetch(eingang, ivec2(floor(gl_FragCoord.xy)), 0).rgb))); }
