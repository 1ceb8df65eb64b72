// Colour-split fields and small pixel anomalies around the crack.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = grLies(quelle, p);
    int C = int(d[0].x), A = int(d[0].y);
    int feld = -1;
    for (int i = 0; i < C; ++i) {
        vec4 r = d[1 + 2 * i];
        if (float(p.x) >= r.x && float(p.x) < r.z && float(p.y) >= r.y && float(p.y) < r.w) feld = i;
    }
    if (feld >= 0) {
        ivec4 r = ivec4(d[1 + 2 * feld]);
        ivec4 v = ivec4(d[2 + 2 * feld]);
        ivec2 pr = p - v.xy, pg = p - v.zw;
        bool rIn = all(greaterThanEqual(pr, r.xy)) && all(lessThan(pr, r.zw));
        bool gIn = all(greaterThanEqual(pg, r.xy)) && all(lessThan(pg, r.zw));
        c.r = rIn ? grLies(quelle, pr).r : 0.0;
        c.g = gIn ? grLies(quelle, pg).g : 0.0;
    }
    int anomalie = -1;
    for (int j = 0; j < A; ++j) {
        vec4 r = d[1 + 2 * C + 2 * j];
        if (float(p.x) >= r.x && float(p.x) < r.x + r.z && float(p.y) >= r.y && float(p.y) < r.y + r.w) anomalie = j;
    }
    if (anomalie >= 0) {
        ivec4 r = ivec4(d[1 + 2 * C + 2 * anomalie]);
        vec4 e = d[2 + 2 * C + 2 * anomalie];
        ivec2 l = p - r.xy;
        int art = int(e.x);
        if (art == 0) {
            c = grLies(quelle, ivec2(r.x + grMod(l.x - int(e.y), r.z), p.y));
        } else if (art == 1) {
            c[int(e.y)] = e.z;
        } else {
            ivec2 zellen = max(ivec2(1), r.zw / int(e.y));
            c = rundeWeg(grBilinearIn(quelle, grPixelQuelle(l, r.zw, zellen), ivec4(r.xy, r.xy + r.zw), false));
        }
    }
    farbe = grAus(c);
}
