// Shifted row bands, scan lines, Gaussian noise, dots and disturbance rows.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(quelle, 0);
    ivec2 q = p;
    bool schwarz = false;
    int baender = int(d[0].z);
    for (int i = 0; i < baender; ++i) {
        vec4 b = d[2 + i];
        if (float(p.y) >= b.x && float(p.y) < b.y) {
            q = ivec2(p.x - int(b.z), p.y);
            schwarz = q.x < 0 || q.x >= n.x;
        }
    }
    vec3 c = vec3(0.0);
    if (!schwarz) {
        c = grLies(quelle, q);
        if (d[0].x > 0.5 && (q.y & 1) == 0) c = floor(c * (0.7 + 0.2 * grDimZufall(q.y, int(d[0].y), 3)));
    }
    float s = d[0].w;
    if (s > 0.0) {
        int saat = int(d[1].x);
        vec3 g = vec3(grDimGauss(p.x, p.y, saat), grDimGauss(p.x, p.y, saat + 1), grDimGauss(p.x, p.y, saat + 2));
        c = floor(clamp(c + g * s, 0.0, 255.0));
    }
    int punkte = int(d[1].y);
    for (int i = 0; i < punkte; ++i) {
        vec4 k = d[6 + i];
        vec2 v = vec2(p) - k.xy;
        if (dot(v, v) <= k.z * k.z) c = grDimFarbe(k.w);
    }
    int zeilen = int(d[1].z);
    int zsaat = int(d[1].w);
    for (int i = 0; i < zeilen; ++i) {
        vec4 b = d[56 + i];
        if (float(p.y) >= b.x && float(p.y) < b.y) {
            int art = int(b.z);
            c = art == 0 ? floor(grDimZufall3(p.x, p.y, zsaat + i) * 256.0) : (art == 1 ? vec3(0.0) : vec3(255.0));
        }
    }
    farbe = grAus(c);
}
