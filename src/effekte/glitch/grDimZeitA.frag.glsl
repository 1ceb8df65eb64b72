// The time anomaly's mask (strips, rings, circles or waves), smoothed across.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
float maske(ivec2 p, ivec2 g) {
    int art = int(d[0].x);
    int zahl = int(d[0].y);
    int bits = int(d[0].z);
    if (art == 0) {
        int groesse = max(int(abs(d[0].w)), 1);
        int i = (d[0].w < 0.0 ? p.x : p.y) / groesse;
        return (i < zahl && ((bits >> i) & 1) == 1) ? 1.0 : 0.0;
    }
    if (art == 1) {
        vec2 h = vec2(g / 2);
        float dist = length(vec2(p) - h);
        float R = length(h);
        float m = 0.0;
        for (int i = 0; i < zahl; ++i)
            if (((bits >> i) & 1) == 1 && R * float(i) / float(zahl) <= dist && dist < R * float(i + 1) / float(zahl)) m = 1.0;
        return m;
    }
    if (art == 2) {
        float m = 0.0;
        for (int i = 0; i < zahl; ++i) {
            vec4 k = d[2 + i];
            vec2 v = vec2(p) - k.xy;
            if (dot(v, v) <= k.z * k.z) m = 1.0;
        }
        return m;
    }
    float w = sin(float(p.x) * d[1].x * 3.14159265 / float(g.x) + d[1].y) *
              cos(float(p.y) * d[1].z * 3.14159265 / float(g.y) + d[1].w);
    return (w + 1.0) / 2.0 > 0.6 ? 1.0 : 0.0;
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 g = textureSize(quelle, 0);
    float s = 0.0, w = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float k = grGw(i, 2.6);
        s += maske(ivec2(grSpiegel(p.x + i, g.x), p.y), g) * k;
        w += k;
    }
    farbe = vec4(s / w, 0.0, 0.0, 1.0);
}
