// Contour laboratory: one direction (extra.zw) of a Gaussian on float values,
// drawn (extra.y = radius; the normalised weights exp(-i^2 / (2 sigma^2)) for
// i = -radius .. radius in buffer 1; reflected borders, not rounded).
#include "gmkRand.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(std430, binding = 1) readonly buffer Gewichte { float gewichte[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(quelle, 0);
    ivec2 richtung = ivec2(u.extra.zw);
    int laenge = n.x * richtung.x + n.y * richtung.y;
    int ort = p.x * richtung.x + p.y * richtung.y;
    int radius = min(int(u.extra.y), gewichte.length() / 2);
    float summe = 0.0;
    for (int i = -radius; i <= radius; ++i)
        summe += gewichte[i + radius] * texelFetch(quelle, p + (gmkRand(ort + i, laenge) - ort) * richtung, 0).r;
    farbe = vec4(summe);
}
