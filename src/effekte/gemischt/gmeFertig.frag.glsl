// Klang-Beben, the finish: after an onset the quaked picture flies apart in
// 6 x 4 turning shards, a loud level flashes it, and the ring and its glow
// are added. Record: shard amount, flash strength, 24 shard rotations in
// degrees (row i, column j at 6 i + j).
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D glow;
layout(binding = 2) uniform sampler2D ring;
layout(std430, binding = 1) readonly buffer Fertig { float r[]; };

// A tile's span along one axis: tile k of `anzahl` of size `teil` in `n`, moved
// outwards by trunc(0.6 offset m). Returns (start after the move, size, unmoved start).
vec3 spanne(int k, int anzahl, int teil, int n, float m) {
    int a0 = k * teil;
    int a1 = k == anzahl - 1 ? n : a0 + teil;
    float versatz = float(a0 + a1) / 2.0 - float(n) / 2.0;
    return vec3(float(a0) + trunc(0.6 * versatz * m), float(a1 - a0), float(a0));
}

vec3 scherbe(ivec2 p, ivec2 n, float m) {
    int tw = max(1, n.x / 6);
    int th = max(1, n.y / 4);
    // Tiles move apart, never together: at most one column and one row
    // span hold p, so the last tile in order that covers p is that one.
    int spalte = -1;
    int zeile = -1;
    vec3 sx = vec3(0.0);
    vec3 sy = vec3(0.0);
    for (int j = 0; j < 6; ++j) {
        vec3 s = spanne(j, 6, tw, n.x, m);
        bool drin = float(p.x) >= s.x && float(p.x) < s.x + s.y;
        spalte = drin ? j : spalte;
        sx = drin ? s : sx;
    }
    for (int i = 0; i < 4; ++i) {
        vec3 s = spanne(i, 4, th, n.y, m);
        bool drin = float(p.y) >= s.x && float(p.y) < s.x + s.y;
        zeile = drin ? i : zeile;
        sy = drin ? s : sy;
    }
    if (spalte < 0 || zeile < 0) return vec3(0.0);
    vec2 lokal = vec2(p) - vec2(sx.x, sy.x);
    vec2 groesse = vec2(sx.y, sy.y);
    float winkel = radians(r[2 + 6 * zeile + spalte] * m);
    float k = 1.0 - 0.15 * m;
    float al = k * cos(winkel);
    float be = k * sin(winkel);
    vec2 z = groesse / 2.0;
    vec2 v = lokal - z;
    vec2 q = rundeWeg(32.0 * (z + vec2(al * v.x - be * v.y, be * v.x + al * v.y) / (k * k))) / 32.0;
    vec2 f = floor(q);
    vec2 a = q - f;
    ivec2 i0 = gmGanz(f);
    ivec2 ursprung = ivec2(sx.z, sy.z);
    vec4 c[4];
    for (int e = 0; e < 4; ++e) {
        ivec2 t = i0 + ivec2(e & 1, e >> 1);
        bool innen = all(greaterThanEqual(t, ivec2(0))) && all(lessThan(vec2(t), groesse));
        vec4 w = texelFetch(bild, clamp(ursprung + t, ivec2(0), n - 1), 0);
        c[e] = innen ? w : vec4(0.0);
    }
    vec3 probe = rundeWeg(255.0 * mix(mix(c[0], c[1], a.x), mix(c[2], c[3], a.x), a.y).rgb);
    return any(greaterThan(probe, vec3(0.0))) ? probe : vec3(0.0);
}

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(bild, 0);
    float m = r[0];
    vec3 c = m > 0.03 ? scherbe(p, n, m) : rundeWeg(255.0 * texelFetch(bild, p, 0).rgb);
    if (r[1] > 0.0) c = min(rundeWeg(c + 255.0 * r[1]), vec3(255.0));
    c = min(c + rundeWeg(255.0 * texelFetch(glow, p, 0).rgb), vec3(255.0));
    c = min(c + rundeWeg(255.0 * texelFetch(ring, p, 0).rgb), vec3(255.0));
    farbe = vec4(c / 255.0, 1.0);
}
