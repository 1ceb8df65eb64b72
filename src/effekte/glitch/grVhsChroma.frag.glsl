// Interference tape: the chroma plane, an area average of the band.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D ycc;
void main() { farbe = grAus(grFlaeche(ycc, ivec2(gl_FragCoord.xy), ivec2(d[0].xy), false)); }
