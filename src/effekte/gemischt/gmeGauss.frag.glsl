// Klang-Beben, the ring's glow: one direction (extra.xy) of a separable
// Gaussian with sigma 5 (31 taps, BORDER_REFLECT_101); rounded to 8-bit
// levels when extra.z > 0.5.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(quelle, 0);
    ivec2 richtung = ivec2(u.extra.xy);
    vec4 summe = vec4(0.0);
    float gewichte = 0.0;
    for (int i = -15; i <= 15; ++i) {
        float w = exp(-float(i * i) / 50.0);
        ivec2 q = p + i * richtung;
        q = ivec2(gmSpiegel101(q.x, n.x), gmSpiegel101(q.y, n.y));
        summe += w * texelFetch(quelle, q, 0);
        gewichte += w;
    }
    vec4 mittel = summe / gewichte;
    farbe = u.extra.z > 0.5 ? rundeWeg(255.0 * mittel) / 255.0 : mittel;
}
