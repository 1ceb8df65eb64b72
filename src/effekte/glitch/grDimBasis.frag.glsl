// Channel offsets and the glitch blocks; the last block containing a pixel
// decides. Every kind reads through one call site (llvmpipe runs all sides
// of a branch): per-channel read columns first, then one or four reads.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
// Red, green and blue from columns x (each moved by its channel offset) of row y.
vec3 kanal(ivec3 x, int y, vec3 s) {
    int w = textureSize(quelle, 0).x;
    ivec3 k = clamp(x + ivec3(s), ivec3(0), ivec3(w - 1));
    return vec3(grLies(quelle, ivec2(k.x, y)).r, grLies(quelle, ivec2(k.y, y)).g, grLies(quelle, ivec2(k.z, y)).b);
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
    bool drin = gefunden >= 0;
    int j = max(gefunden, 0);
    ivec4 r = ivec4(d[1 + 3 * j]);
    vec4 b = d[2 + 3 * j];
    vec3 v = d[3 + 3 * j].xyz;
    int art = drin ? int(b.x) : -1;
    ivec2 g = max(r.zw - r.xy, ivec2(1));
    ivec2 l = p - r.xy;
    float k = b.y;

    ivec3 xs = ivec3(p.x);
    bvec3 schwarz = bvec3(false);
    if (art == 0) {
        ivec3 x = ivec3(l.x) - ivec3(v);
        schwarz = bvec3(uvec3(lessThan(x, ivec3(0))) | uvec3(greaterThanEqual(x, ivec3(g.x))));
        xs = r.x + x;
    }
    if (art == 2) xs = ivec3(r.x + grMod(l.x - int(sin(float(l.y) / 5.0) * 10.0 * k), g.x));
    vec2 q = grPixelQuelle(l, g, max(ivec2(1), g / max(1, int(10.0 * k))));
    vec2 f = floor(q);
    vec2 a = q - f;
    int anzahl = art == 1 ? 4 : 1;
    vec3 c4[4];
    for (int m = 0; m < anzahl; ++m) {
        ivec2 o = r.xy + clamp(ivec2(f) + ivec2(m & 1, m >> 1), ivec2(0), g - 1);
        c4[m] = art == 1 ? kanal(ivec3(o.x), o.y, s) : kanal(xs, p.y, s);
    }
    vec3 c = art == 1 ? rundeWeg(mix(mix(c4[0], c4[1], a.x), mix(c4[2], c4[3], a.x), a.y)) : c4[0];
    c = mix(c, vec3(0.0), schwarz);
    int saat = int(b.z);
    if (art == 3 && grDimZufall(p.x, p.y, saat) < 0.2 * k) c = floor(grDimZufall3(p.x, p.y, saat + 1) * 256.0);
    if (art == 4) {
        c = 255.0 - c;
        c = mix(c, 255.0 - c, greaterThan(c, vec3(float(int(128.0 * k)))));
    }
    farbe = grAus(c);
}
