// A swirl with a hue jump inside its circle, then portals into earlier frames.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D frueher0;
layout(binding = 2) uniform sampler2D frueher1;
layout(binding = 3) uniform sampler2D frueher2;
vec3 frueher(int i, ivec2 p) {
    return i == 0 ? grLies(frueher0, p) : (i == 1 ? grLies(frueher1, p) : grLies(frueher2, p));
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 pf = vec2(p);
    vec3 c;
    if (d[0].x > 0.5) {
        vec2 q = vec2(d[0].y * pf.x + d[0].z * pf.y + d[0].w, d[1].x * pf.x + d[1].y * pf.y + d[1].z);
        c = rundeWeg(grBilinear(quelle, q, 1));
        vec2 v = pf - d[2].xy;
        if (dot(v, v) <= d[2].z * d[2].z) {
            vec3 h = grHsv(c);
            h.x = fmodC(h.x + d[1].w, 180.0);
            c = grRgb(h);
        }
    } else {
        c = grLies(quelle, p);
    }
    int n = int(d[2].w);
    for (int i = 0; i < n; ++i) {
        vec4 r = d[3 + 2 * i];
        vec4 e = d[4 + 2 * i];
        vec2 l = pf - r.xy;
        if (l.x >= 0.0 && l.x < r.z && l.y >= 0.0 && l.y < r.w) {
            vec3 v = frueher(i, p);
            if (e.x > 0.5) v = 255.0 - v;
            vec2 halb = r.zw / 2.0;
            float m = clamp(1.0 - length(l - halb) / max(1e-6, length(halb)), 0.0, 1.0);
            c = floor(v * m + c * (1.0 - m));
        }
        bool aussen = pf.x >= r.x - 1.0 && pf.x <= r.x + r.z + 1.0 && pf.y >= r.y - 1.0 && pf.y <= r.y + r.w + 1.0;
        bool innen = pf.x > r.x + 1.0 && pf.x < r.x + r.z - 1.0 && pf.y > r.y + 1.0 && pf.y < r.y + r.w - 1.0;
        if (aussen && !innen) c = grDimFarbe(e.y);
    }
    farbe = grAus(c);
}
