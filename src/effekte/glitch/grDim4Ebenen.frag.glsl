// Perspective-warped planes and mirrored rectangles.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
vec3 ebene(ivec2 q) {
    int P = int(d[0].x);
    int gefunden = -1;
    for (int i = 0; i < P; ++i) {
        vec4 r = d[1 + 4 * i];
        if (float(q.x) >= r.x && float(q.x) < r.x + r.z && float(q.y) >= r.y && float(q.y) < r.y + r.w) gefunden = i;
    }
    if (gefunden < 0) return grLies(quelle, q);
    int b = 1 + 4 * gefunden;
    ivec4 r = ivec4(d[b]);
    vec2 l = vec2(q - r.xy);
    vec3 m0 = d[b + 1].xyz, m1 = d[b + 2].xyz, m2 = d[b + 3].xyz;
    float w = m2.x * l.x + m2.y * l.y + m2.z;
    vec2 t = vec2(m0.x * l.x + m0.y * l.y + m0.z, m1.x * l.x + m1.y * l.y + m1.z) / w;
    return rundeWeg(grBilinearIn(quelle, t, ivec4(r.xy, r.xy + r.zw), true));
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int P = int(d[0].x), M = int(d[0].y);
    int gefunden = -1;
    for (int j = 0; j < M; ++j) {
        vec4 r = d[1 + 4 * P + 2 * j];
        if (float(p.x) >= r.x && float(p.x) < r.x + r.z && float(p.y) >= r.y && float(p.y) < r.y + r.w) gefunden = j;
    }
    vec3 c;
    if (gefunden >= 0) {
        ivec4 r = ivec4(d[1 + 4 * P + 2 * gefunden]);
        vec4 e = d[2 + 4 * P + 2 * gefunden];
        int art = int(e.x);
        ivec2 l = p - r.xy;
        if (art == 0 || art == 2) l.x = r.z - 1 - l.x;
        if (art == 1 || art == 2) l.y = r.w - 1 - l.y;
        c = ebene(r.xy + l);
        if (e.y > 0.5) {
            vec3 h = grHsv(c);
            h.x = fmodC(h.x + 90.0, 180.0);
            c = grRgb(h);
        }
    } else {
        c = ebene(p);
    }
    farbe = grAus(c);
}
