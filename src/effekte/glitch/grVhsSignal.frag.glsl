// Interference tape: the played-back signal as a picture (the ghost of the
// first frame).
#include "grKopf.glsl"
#include "grVhsKopf.glsl"
layout(binding = 0) uniform sampler2D ycc;
layout(binding = 1) uniform sampler2D chroma;
#include "grVhsSignalBei.glsl"
void main() { farbe = grAus(grVhsSignalBei(ivec2(gl_FragCoord.xy), 0)); }
