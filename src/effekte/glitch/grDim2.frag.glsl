// Quantum uncertainty: teleported pixels, copied patches, interference, inversion fields.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 pf = vec2(p);
    ivec2 q = p;
    int tele = int(d[0].z);
    for (int j = 0; j < tele; ++j) {
        vec4 t = d[35 + j];
        if (t.x == pf.x && t.y == pf.y) q = ivec2(t.zw);
    }
    float e = d[2].x;
    int saat = int(d[2].y);
    int kopien = int(d[0].x);
    int gefunden = -1;
    for (int k = 0; k < kopien; ++k) {
        vec4 r = d[3 + 2 * k];
        if (float(q.x) >= r.x && float(q.x) < r.x + r.z && float(q.y) >= r.y && float(q.y) < r.y + r.w) gefunden = k;
    }
    vec3 c;
    if (gefunden >= 0 && grDimZufall(q.x, q.y, saat + gefunden) < 0.7) {
        vec4 r = d[3 + 2 * gefunden];
        c = grLies(quelle, ivec2(d[4 + 2 * gefunden].xy) + q - ivec2(r.xy));
    } else {
        c = grLies(quelle, q);
    }
    if (d[0].y > 0.5) {
        float s = d[1].x;
        vec2 qf = vec2(q);
        float i = (sin(qf.x / s + d[1].y) + sin(qf.y / s + d[1].z) + cos((qf.x + qf.y) / s + d[1].w)) / 3.0;
        c = floor(clamp(c * (1.0 + 0.15 * i * e), 0.0, 255.0));
    }
    int felder = int(d[0].w);
    for (int f = 0; f < felder; ++f) {
        int b = 115 + 7 * f;
        vec4 r = d[b];
        vec2 l = pf - r.xy;
        if (l.x >= 0.0 && l.x < r.z && l.y >= 0.0 && l.y < r.w) {
            float m = 0.0;
            for (int k = 0; k < 5; ++k) {
                vec4 a = d[b + 2 + k];
                m += 0.1 * sin(a.x * l.x + a.y) * cos(a.x * l.y + a.y);
                m += 0.1 * sin(a.z * l.x + a.w) * cos(a.z * l.y + a.w);
            }
            float span = d[b + 1].y;
            m = span > 0.0 ? clamp((m - d[b + 1].x) / span, 0.0, 1.0) : 0.0;
            c = floor(c * (1.0 - m) + (255.0 - c) * m);
        }
    }
    farbe = grAus(c);
}
