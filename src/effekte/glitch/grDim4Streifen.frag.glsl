// Shifted, stretched or rotated stripes, overlaid with a colour-mapped pattern.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
// A pixel in working coordinates (swapped for vertical stripes).
vec3 lies(ivec2 u, bool senkrecht) { return grLies(quelle, senkrecht ? u.yx : u); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(quelle, 0);
    vec3 c = grLies(quelle, p);
    if (d[0].x > 0.5) {
        bool senkrecht = d[0].y > 0.5;
        ivec2 u = senkrecht ? p.yx : p;
        int L = senkrecht ? n.y : n.x;
        int zahl = int(d[0].z);
        int s = int(d[0].w);
        int i = u.y / max(s, 1);
        if (i < zahl) {
            vec4 r1 = d[3 + 3 * i], r2 = d[4 + 3 * i];
            int start = i * s;
            int band = int(d[5 + 3 * i].y);
            ivec2 l = ivec2(u.x, u.y - start);
            int art = int(r1.x);
            if (art == 1) {
                c = lies(ivec2(grMod(l.x - int(r1.y), L), u.y), senkrecht);
            } else if (art == 2) {
                int N = int(r1.y);
                float sx;
                bool schwarz = false;
                if (N < L) {
                    int pad = (L - N) / 2;
                    schwarz = l.x < pad || l.x >= pad + N;
                    sx = (float(l.x - pad) + 0.5) * float(L) / float(N) - 0.5;
                } else {
                    int crop = (N - L) / 2;
                    sx = (float(l.x + crop) + 0.5) * float(L) / float(N) - 0.5;
                }
                sx = clamp(sx, 0.0, float(L - 1));
                int x0 = int(floor(sx));
                float a = sx - float(x0);
                vec3 m = mix(lies(ivec2(x0, u.y), senkrecht), lies(ivec2(min(x0 + 1, L - 1), u.y), senkrecht), a);
                c = schwarz ? vec3(0.0) : rundeWeg(m);
            } else if (art == 3) {
                vec2 lf = vec2(l);
                vec2 t = vec2(r1.y * lf.x + r1.z * lf.y + r1.w, r2.x * lf.x + r2.y * lf.y + r2.z);
                vec2 f = floor(t);
                vec2 a = t - f;
                ivec2 k = ivec2(f);
                vec3 cc[4];
                for (int j = 0; j < 4; ++j) {
                    ivec2 o = k + ivec2(j & 1, j >> 1);
                    cc[j] = lies(ivec2(grRefl(o.x, L), start + grRefl(o.y, band)), senkrecht);
                }
                c = rundeWeg(mix(mix(cc[0], cc[1], a.x), mix(cc[2], cc[3], a.x), a.y));
            }
        }
    }
    if (d[1].x > 0.5) {
        vec2 q = vec2(p);
        int muster = int(d[1].y);
        vec4 m = d[2];
        float v;
        if (muster == 0) v = 0.5 + 0.5 * sin(length(q - m.xy) / m.z * 3.14159265 * m.w);
        else if (muster == 1) v = 0.5 + 0.5 * sin((q.x * cos(m.x) + q.y * sin(m.x)) * m.y);
        else {
            vec2 t = q - vec2(n / 2);
            v = 0.5 + 0.5 * sin(atan2S(t.y, t.x) * m.x + length(t) / 20.0);
        }
        vec3 f = grFarbtabelle(int(d[1].z), floor(255.0 * v));
        c = rundeWeg(c * (1.0 - d[1].w) + f * d[1].w);
    }
    farbe = grAus(c);
}
