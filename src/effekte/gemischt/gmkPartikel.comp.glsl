// Contour laboratory, particles (one thread): up to 12 sparks are born on
// distinct candidates, running along the contour's direction; then every
// spark takes one step, leaves a segment and dies at the frame's edge or at
// the end of its life. The living sparks stay packed at the list's front.
// extra = (W, H, aw, ah).
#include "gmKopf.glsl"
#include "gmkTeile.glsl"
layout(local_size_x = 64) in;
layout(binding = 0) uniform sampler2D grad;
layout(std430, binding = 1) readonly buffer Kandidaten { uvec2 kandidaten[]; };
layout(std430, binding = 2) buffer Zaehler { uint zaehler[]; };
layout(std430, binding = 3) buffer Teile { GmkTeil teile[]; };
layout(std430, binding = 4) writeonly buffer Segmente { vec4 segmente[]; };

float einheit(uint st) { return float(st >> 8u) / 16777216.0; }

void main() {
    if (gl_GlobalInvocationID.x != 0u) return;
    uint platz = min(gmkMaxTeile, min(uint(teile.length()), uint(segmente.length())));
    uint st = gmSaat(31u);
    uint n = min(zaehler[0], uint(kandidaten.length()));
    uint lebend = min(zaehler[1], platz);
    uint neu = min(gmkNeuProBild, min(n, platz - lebend));
    vec2 bild = u.extra.xy;
    vec2 klein = u.extra.zw;
    uint gewaehlt[12];
    for (uint k = 0u; k < neu; ++k) {
        uint idx = 0u;
        for (int versuch = 0; versuch < 64; ++versuch) {
            st = gmPcg(st);
            idx = min(uint(einheit(st) * float(n)), n - 1u);
            bool schonDa = false;
            for (uint j = 0u; j < k; ++j) schonDa = schonDa || gewaehlt[j] == idx;
            if (!schonDa) break;
        }
        gewaehlt[k] = idx;
        uvec2 q = kandidaten[idx];
        vec2 g = texelFetch(grad, ivec2(q), 0).xy;
        vec2 tangente = vec2(-g.y, g.x);
        float norm = max(1.0, length(tangente));
        st = gmPcg(st);
        float tempo = 1.2 + 2.3 * einheit(st);
        st = gmPcg(st);
        float leben = 18.0 + min(31.0, floor(32.0 * einheit(st)));
        vec2 ort = vec2(q) * bild / klein;
        teile[lebend + k].p = vec4(ort, tangente / norm * tempo);
        teile[lebend + k].l = vec4(leben, 0.0, 0.0, 0.0);
    }
    uint behalten = 0u;
    for (uint i = 0u; i < lebend + neu; ++i) {
        GmkTeil t = teile[i];
        vec2 weiter = t.p.xy + t.p.zw;
        bool bleibt = all(greaterThanEqual(weiter, vec2(0.0))) && all(lessThan(weiter, bild)) && t.l.x > 1.0;
        if (bleibt) {
            segmente[behalten] = vec4(trunc(t.p.xy), trunc(weiter));
            teile[behalten].p = vec4(weiter, t.p.zw);
            teile[behalten].l = vec4(t.l.x - 1.0, 0.0, 0.0, 0.0);
            ++behalten;
        }
    }
    zaehler[0] = 0u;
    zaehler[1] = behalten;
    zaehler[2] = behalten;
}
