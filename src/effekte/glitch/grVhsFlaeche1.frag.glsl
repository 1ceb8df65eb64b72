// Interference tape: the input already at the band's size, each pixel taken
// as YCrCb (the area pass with one whole pixel per band pixel: weight 1,
// divisor 1, so the same numbers without its loops).
#include "grKopf.glsl"
#include "grVhsKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
void main() { farbe = grAus(vec3(grVhsYcc(ivec3(grLies(eingang, ivec2(gl_FragCoord.xy)))))); }
