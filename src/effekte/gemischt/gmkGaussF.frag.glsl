// Contour laboratory: one direction (extra.zw) of a Gaussian on float values,
// drawn (the normalised weights exp(-i^2 / (2 sigma^2)) for i = -12 .. 12 in
// buffer 1; reflected borders, not rounded).
#include "gmkRand.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(std430, binding = 1) readonly buffer Gewichte { float gewichte[]; };

// The contrast blur's radius (NativKonturLabor::kKontrastRadius): a fixed
// count lets the compiler unroll the taps, which a CPU driver runs far
// faster than a loop bounded by a uniform.
const int kGmkRadius = 12;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(quelle, 0);
    ivec2 richtung = ivec2(u.extra.zw);
    int laenge = n.x * richtung.x + n.y * richtung.y;
    int ort = p.x * richtung.x + p.y * richtung.y;
    float summe = 0.0;
    for (int i = -kGmkRadius; i <= kGmkRadius; ++i)
        summe += gewichte[i + kGmkRadius] * texelFetch(quelle, p + (gmkRand(ort + i, laenge) - ort) * richtung, 0).r;
    farbe = vec4(summe);
}
