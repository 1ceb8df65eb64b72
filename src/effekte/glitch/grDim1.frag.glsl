// Digital decay: interlace, test patterns, broken lines, blocks and bit errors.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(quelle, 0);
    int s = int(d[1].y);
    ivec2 q = p;
    int schub = int(d[1].x);
    if (schub != 0 && (p.y & 1) == 0) q.x = grMod(p.x - schub, n.x);
    int muster = int(d[0].w);
    for (int i = muster - 1; i >= 0; --i) {
        vec4 m = d[30 + i];
        ivec2 l = q - ivec2(m.xy);
        if (all(greaterThanEqual(l, ivec2(0))) && all(lessThan(l, ivec2(8)))) {
            int art = int(m.z);
            float v = art == 0 ? float(((l.x + l.y) & 1) * 255) : (art == 1 ? float(l.y * 255 / 7) : m.w);
            farbe = grAus(vec3(v));
            return;
        }
    }
    vec3 c;
    bool fertig = false;
    int linien = int(d[0].y);
    for (int i = linien - 1; i >= 0 && !fertig; --i) {
        vec4 z = d[16 + i];
        if (float(q.y) == z.x && float(q.x) >= z.y && float(q.x) < z.y + z.z) {
            int art = int(z.w);
            if (art == 0) c = vec3(0.0);
            else if (art == 1) c = vec3(255.0);
            else if (art == 2) c = floor(grDimZufall3(q.x, q.y, s + i) * 256.0);
            else c = grLies(quelle, ivec2(int(z.y) + int(grDimZufall(q.x, q.y, s + i + 50) * z.z), q.y));
            fertig = true;
        }
    }
    if (!fertig) {
        int bloecke = int(d[0].x);
        int gefunden = -1;
        for (int i = 0; i < bloecke; ++i) {
            vec4 b = d[2 + 2 * i];
            if (float(q.x) >= b.x && float(q.x) < b.x + b.z && float(q.y) >= b.y && float(q.y) < b.y + b.z) gefunden = i;
        }
        if (gefunden < 0) {
            c = grLies(quelle, q);
        } else {
            vec4 b = d[2 + 2 * gefunden];
            vec4 e = d[3 + 2 * gefunden];
            ivec2 o = ivec2(b.xy);
            int seite = int(b.z);
            ivec2 l = q - o;
            int art = int(b.w);
            if (art == 0) {
                int z = max(1, seite / 8);
                c = rundeWeg(grBilinearIn(quelle, grPixelQuelle(l, ivec2(seite), ivec2(z)), ivec4(o, o + seite), false));
            } else if (art == 1) {
                c = floor(grLies(quelle, q) / e.x) * e.x;
            } else if (art == 2) {
                c = vec3(floor(grGrau(grLies(quelle, q)) / e.x) * e.x);
            } else {
                ivec2 t = l - ivec2(e.xy);
                bool drin = all(greaterThanEqual(t, ivec2(0))) && all(lessThan(t, ivec2(seite)));
                c = drin ? grLies(quelle, o + t) : vec3(0.0);
            }
        }
    }
    if (grDimZufall(q.x, q.y, s + 99) < d[0].z) {
        uint h = grPcg(uvec3(ivec3(q.x, q.y, s + 98))).x;
        int kanal = int(h % 3u);
        int bit = int((h >> 8u) % 8u);
        ivec3 ci = ivec3(c);
        ci[kanal] = ci[kanal] ^ (1 << bit);
        c = vec3(ci);
    }
    farbe = grAus(c);
}
