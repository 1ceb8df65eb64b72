// Channel offsets and the glitch blocks; the last block containing a pixel decides.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
vec3 grDimKanal(ivec2 p, vec3 s) {
    int w = textureSize(quelle, 0).x;
    return vec3(grLies(quelle, ivec2(clamp(p.x + int(s.x), 0, w - 1), p.y)).r,
                grLies(quelle, ivec2(clamp(p.x + int(s.y), 0, w - 1), p.y)).g,
                grLies(quelle, ivec2(clamp(p.x + int(s.z), 0, w - 1), p.y)).b);
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 s = d[0].xyz;
    int n = int(d[0].w);
    int gefunden = -1;
    for (int i = 0; i < n; ++i) {
        vec4 r = d[1 + 3 * i];
        if (float(p.x) >= r.x && float(p.x) < r.z && float(p.y) >= r.y && float(p.y) < r.w) gefunden = i;
    }
    vec3 c;
    if (gefunden < 0) {
        c = grDimKanal(p, s);
    } else {
        ivec4 r = ivec4(d[1 + 3 * gefunden]);
        vec4 b = d[2 + 3 * gefunden];
        vec3 v = d[3 + 3 * gefunden].xyz;
        ivec2 g = r.zw - r.xy;
        ivec2 l = p - r.xy;
        float k = b.y;
        int art = int(b.x);
        if (art == 0) {
            for (int ch = 0; ch < 3; ++ch) {
                int x = l.x - int(v[ch]);
                c[ch] = (x >= 0 && x < g.x) ? grDimKanal(ivec2(r.x + x, p.y), s)[ch] : 0.0;
            }
        } else if (art == 1) {
            ivec2 zellen = max(ivec2(1), g / max(1, int(10.0 * k)));
            vec2 q = grPixelQuelle(l, g, zellen);
            vec2 f = floor(q);
            vec2 a = q - f;
            ivec2 i = ivec2(f);
            vec3 c00 = grDimKanal(r.xy + clamp(i, ivec2(0), g - 1), s);
            vec3 c10 = grDimKanal(r.xy + clamp(i + ivec2(1, 0), ivec2(0), g - 1), s);
            vec3 c01 = grDimKanal(r.xy + clamp(i + ivec2(0, 1), ivec2(0), g - 1), s);
            vec3 c11 = grDimKanal(r.xy + clamp(i + ivec2(1, 1), ivec2(0), g - 1), s);
            c = rundeWeg(mix(mix(c00, c10, a.x), mix(c01, c11, a.x), a.y));
        } else if (art == 2) {
            int w = int(sin(float(l.y) / 5.0) * 10.0 * k);
            c = grDimKanal(ivec2(r.x + grMod(l.x - w, g.x), p.y), s);
        } else if (art == 3) {
            c = grDimKanal(p, s);
            int saat = int(b.z);
            if (grDimZufall(p.x, p.y, saat) < 0.2 * k) c = floor(grDimZufall3(p.x, p.y, saat + 1) * 256.0);
        } else {
            c = 255.0 - grDimKanal(p, s);
            float grenze = float(int(128.0 * k));
            c = mix(c, 255.0 - c, greaterThan(c, vec3(grenze)));
        }
    }
    farbe = grAus(c);
}
