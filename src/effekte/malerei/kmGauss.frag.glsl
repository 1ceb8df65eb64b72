// One direction of a separable Gaussian over all four channels (sigma in
// extra.x, the step in extra.yz), with the reads clamped to the source;
// drawn into a target of the source's size.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D von;

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    float sigma = max(u.extra.x, 0.3);
    ivec2 schritt = ivec2(zuInt(u.extra.y), zuInt(u.extra.z));
    int r = min(int(ceil(2.5 * sigma)), 20);
    ivec2 rand = textureSize(von, 0) - 1;
    float a = 1.0 / (2.0 * sigma * sigma);
    // Both sides of the centre at once (a recurrence for the weights runs
    // slower on llvmpipe than the exp).
    vec4 summe = texelFetch(von, clamp(g, ivec2(0), rand), 0);
    float gewichte = 1.0;
    for (int i = 1; i <= r; ++i) {
        float w = exp(-float(i * i) * a);
        summe += w * (texelFetch(von, clamp(g + schritt * i, ivec2(0), rand), 0) +
                      texelFetch(von, clamp(g - schritt * i, ivec2(0), rand), 0));
        gewichte += 2.0 * w;
    }
    farbe = summe / gewichte;
}
