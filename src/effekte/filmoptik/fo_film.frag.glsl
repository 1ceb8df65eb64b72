// The film print: exposure and lens fall-off, red halation, print curve in
// densities, layered grain, optional silver layer, fading, dust, a vertical
// scratch and an optional 4:3 gate. Textures: 0 the picture, 1 the halation.
// Records: p[0] weave dx, dy, flicker, grain strength; p[1] grain size,
// coloured share, halation, fall-off; p[2] softness, saturation, dust
// density, dust kind; p[3] print curve; p[4] white balance, gate; p[5] seed,
// frame, scratch x, black-and-white; p[6] fading, fog; p[7] silver, kind.
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D halo;

void main() {
    vec2 g = u.groesse;
    vec2 px = 1.0 / g;
    uint saat = uint(p[5].x);
    uint filmbild = uint(p[5].y);

    vec2 st = uv - p[0].xy * px;
    vec3 l = p[2].x > 0.2 ? fo_lin(fo_weich(bild, st, px, p[2].x).rgb) : fo_bild(bild, st);

    vec2 r = (uv - 0.5) * vec2(g.x / g.y, 1.0);
    float rr = dot(r, r);
    l *= p[4].rgb * p[0].z * (1.0 - p[1].w * smoothstep(0.05, 1.0, rr));

    if (p[1].z > 0.0) l += lin(halo, st).rgb * vec3(1.0, 0.33, 0.1) * p[1].z;

    bool sw = p[5].w > 0.5;
    if (sw) l = vec3(dot(l, vec3(0.30, 0.59, 0.11)));
    l = fo_saett(l, p[2].y);

    vec3 T = fo_druck(l, p[3]);

    vec3 n = fo_korn(uv * g, p[1].x, saat, filmbild, p[1].y);
    if (sw) n = vec3(n.g);
    T *= fo_zehnHoch(-n * p[0].w * fo_kornGewicht(T));

    if (p[7].x > 0.0) {
        float dl = -fo_log10(max(fo_luma(T), 1e-4));
        float silber = p[7].x * (p[7].y > 0.5 ? 0.28 : 0.55);
        T = fo_saett(T, 1.0 - 0.5 * p[7].x) * fo_zehnHoch(vec3(-silber * dl));
        if (p[7].y > 0.5) T = fo_schulter(T * (1.0 + 0.5 * p[7].x), 0.7);
    }

    T = T * p[6].rgb + p[6].w * vec3(1.0, 0.75, 0.85);

    if (p[2].z > 0.0) {
        float z = 64.0 * g.y / 1080.0;
        vec2 q = uv * g / z;
        vec2 i = floor(q);
        uint a = uint(int(i.x) + 4096);
        uint b = uint(int(i.y) + 4096);
        uint f = filmbild;
        if (fo_gleich(a, b, saat ^ (f * 0x2C1B3C6Du)) < p[2].z) {
            vec2 m = vec2(fo_gleich(a, b, 7u * f + 1u), fo_gleich(a, b, 7u * f + 2u));
            float w = 6.283 * fo_gleich(a, b, 7u * f + 3u);
            float e = fo_gleich(a, b, 7u * f + 4u);
            float lang = 1.0 + 7.0 * e * e * e;
            float gr = (0.6 + 2.2 * fo_gleich(a, b, 7u * f + 5u)) * g.y / 1080.0;
            vec2 d = (q - i - 0.15 - 0.7 * m) * z;
            d = vec2(dot(d, vec2(cos(w), sin(w))), dot(d, vec2(-sin(w), cos(w))));
            d.x /= lang;
            float mk = 1.0 - smoothstep(0.6 * gr, 1.2 * gr, length(d));
            if (p[2].w > 0.0)
                T = mix(T, vec3(0.92), 0.9 * mk);
            else
                T *= 1.0 - 0.88 * mk;
        }
    }

    if (p[5].z >= 0.0) {
        float dx = abs(uv.x - p[5].z) * g.x;
        float k = (1.0 - smoothstep(0.4, 1.4, dx)) * (0.5 + 0.5 * fo_wert(vec2(3.0, 40.0 * uv.y), saat, filmbild));
        T = mix(T, vec3(0.85, 0.88, 0.80), 0.55 * k);
    }

    if (p[4].w > 0.5) {
        float h = 0.5 * (4.0 / 3.0) * g.y / g.x;
        vec2 q = abs(uv - 0.5) * g - vec2(h * g.x, 0.5 * g.y) + 0.07 * g.y;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.07 * g.y;
        T *= 1.0 - smoothstep(-2.5, 1.5, d);
    }

    farbe = vec4(fo_srgb(T), 1.0);
}
