// The earlier frame mixed in through the mask, smoothed down the columns.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D frueher;
layout(binding = 2) uniform sampler2D maske;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float m = grDimSpalte(maske, p, 7, 2.6);
    farbe = grAus(floor(grLies(frueher, p) * m + grLies(quelle, p) * (1.0 - m)));
}
