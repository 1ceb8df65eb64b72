// The anisotropic Kuwahara filter on the quarter-size analysis: an ellipse
// along the local structure, eight sectors collected from the fixed sample
// pairs (records of three vec4: offset, then the weights of the pair's two
// samples in the sectors), each sector's mean weighted by how flat it is.
// Drawn into `gemalt`, one fragment per analysis pixel.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D glatt;
layout(binding = 1) uniform sampler2D tensor;
layout(std430, binding = 1) readonly buffer KmProben { vec4 proben[]; };

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    vec2 groesse = vec2(textureSize(tensor, 0));
    vec4 e = texelFetch(tensor, g, 0);
    vec4 richtung = kmRichtung(e.x, e.y, e.z);
    vec2 t = richtung.xy;
    float aniso = richtung.z;
    float radius = u.extra.x;
    float ha = radius * clamp(1.0 + aniso, 0.1, 1.8);
    float hb = radius * clamp(1.0 / (1.0 + aniso), 0.1, 2.0);
    vec2 n = vec2(-t.y, t.x);
    vec2 ea = t * 2.0 * ha / groesse;
    vec2 eb = n * 2.0 * hb / groesse;
    vec2 mitte = (vec2(g) + 0.5) / groesse;

    vec4 c0 = lin(glatt, mitte);
    float z = u.extra.z;
    vec4 sektor[8];
    float lum[8];
    float lum2[8];
    for (int k = 0; k < 8; ++k) {
        sektor[k] = vec4(c0.rgb, 1.0) * z;
        lum[k] = c0.a * z;
        lum2[k] = c0.a * c0.a * z;
    }
    int paare = min(zuInt(u.extra.w), int(proben.length()) / 3);
    for (int i = 0; i < paare; ++i) {
        vec2 v = proben[3 * i].xy;
        vec4 wa = proben[3 * i + 1];
        vec4 wb = proben[3 * i + 2];
        vec2 d = ea * v.x + eb * v.y;
        vec4 ca = lin(glatt, mitte + d);
        vec4 cb = lin(glatt, mitte - d);
        vec4 fa = vec4(ca.rgb, 1.0), fb = vec4(cb.rgb, 1.0);
        for (int k = 0; k < 4; ++k) {
            sektor[k] += fa * wa[k] + fb * wb[k];
            lum[k] += ca.a * wa[k] + cb.a * wb[k];
            lum2[k] += ca.a * ca.a * wa[k] + cb.a * cb.a * wb[k];
            sektor[k + 4] += fa * wb[k] + fb * wa[k];
            lum[k + 4] += ca.a * wb[k] + cb.a * wa[k];
            lum2[k + 4] += ca.a * ca.a * wb[k] + cb.a * cb.a * wa[k];
        }
    }
    float haerte = u.extra.y * 3000.0;
    vec4 summe = vec4(0.0);
    for (int k = 0; k < 8; ++k) {
        float nn = max(sektor[k].w, 0.000001);
        float m = lum[k] / nn;
        float q = abs(lum2[k] / nn - m * m);
        float hq = haerte * q;
        hq *= hq;
        float x = 1.0 / (1.0 + hq * hq);
        summe += vec4(sektor[k].rgb / nn * x, x);
    }
    farbe = vec4(summe.rgb / max(summe.w, 0.000001), 1.0);
}
