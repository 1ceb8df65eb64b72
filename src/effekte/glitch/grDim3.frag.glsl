// Invasion of the void: a darkening pull towards a centre, soft stains, black shapes and veins.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D maske;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 pf = vec2(p);
    vec3 c;
    if (d[0].x > 0.5) {
        float m = grDimSpalte(maske, p, 10, d[1].x) / max(d[1].y, 1e-6);
        vec2 v = pf - d[0].yz;
        float dist = length(v);
        float R = d[0].w;
        float zug = dist < 2.0 * R ? 5.0 * m * (1.0 - dist / (2.0 * R)) : 0.0;
        c = grBilinearRefl(quelle, pf - v / max(dist, 1e-6) * zug);
        float gw = m * d[1].z;
        c = floor(c * (1.0 - gw) + vec3(5.0, 0.0, 10.0) * gw);
    } else {
        c = grLies(quelle, p);
    }
    int flecken = int(d[1].w);
    GrKacheln fk = grKacheln(p, int(d[2].w), flecken);
    for (int j = fk.von; j < fk.bis; ++j) {
        int i = grKachelNummer(fk, j);
        if (i < 0 || i >= flecken) continue;
        int b = 3 + 11 * i;
        vec4 f = d[b];
        float r = f.z;
        if (abs(pf.x - f.x) > 2.0 * r + 16.0 || abs(pf.y - f.y) > 2.0 * r + 16.0) continue;
        float a = length(pf - f.xy) - r;
        float rand = floor(0.4 * r);
        for (int k = 0; k < 9; ++k) {
            vec4 q = d[b + 2 + k];
            a = min(a, length(pf - q.xy) - rand);
            a = min(a, length(pf - q.zw) - rand);
        }
        vec4 e = d[b + 1];
        float m = 1.0 / (1.0 + exp(1.7 * a / max(e.z, 0.5)));
        if (f.w < 0.5) c = floor(c * (1.0 - 0.9 * m) + vec3(e.x, 0.0, e.y) * 0.9 * m);
        else c = floor(c * (1.0 - 0.7 * m) + (255.0 - c) * 0.7 * m);
    }
    grFormen(p, int(d[2].y), int(d[2].x), int(d[2].z), c);
    farbe = grAus(c);
}
