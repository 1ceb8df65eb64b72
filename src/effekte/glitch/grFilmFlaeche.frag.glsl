// The old film's working copy: area average of the input at size d[0].xy.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
void main() { farbe = grAus(grFlaeche(eingang, ivec2(gl_FragCoord.xy), ivec2(d[0].xy), false)); }
