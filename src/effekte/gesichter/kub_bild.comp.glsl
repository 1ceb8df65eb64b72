// The cubist crop: flat colour planes with dark seams over the face, the
// facets' home places blurred, the facets pasted at their new places with a
// dark outline.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D Bl;
layout(binding = 2, rgba32f) uniform writeonly image2D bild;
layout(binding = 3, rgba16f) uniform writeonly image2D alpha;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
// Per facet: (centre, half axes), (cos, sin of the face angle, blur share, 0),
// the inverse placement map (m0, m1, m2, m3), (m4, m5, 0, 0).
layout(std430, binding = 2) readonly buffer Facetten { vec4 fa[]; };

const vec3 KUB_FARBEN[4] = vec3[4](vec3(215.0, 165.0, 85.0), vec3(85.0, 120.0, 175.0), vec3(205.0, 110.0, 100.0),
                                   vec3(120.0, 160.0, 110.0));
const vec3 KUB_DUNKEL = vec3(30.0, 25.0, 25.0);

int kub_label(vec2 p, vec4 winkel) {
    vec2 uv = gs_uv(p, d);
    int label = 0;
    for (int k = 0; k < min(int(winkel.x), 2); ++k) {
        float r = radians(k == 0 ? winkel.y : winkel.z);
        if (uv.x * cos(r) + uv.y * sin(r) > 0.03 * float(k)) label += 1 << k;
    }
    return label;
}

float kub_ellipse(vec2 p, int f) {
    vec4 a = fa[4 * f], b = fa[4 * f + 1];
    vec2 e = p - a.xy;
    vec2 l = vec2((e.x * b.x + e.y * b.y) / a.z, (-e.x * b.y + e.y * b.x) / a.w);
    return dot(l, l) <= 1.0 ? 1.0 : 0.0;
}

vec2 kub_quelle(vec2 p, int f) {
    vec4 m = fa[4 * f + 2], n = fa[4 * f + 3];
    return vec2(m.x * p.x + m.y * p.y + m.z, m.w * p.x + n.x * p.y + n.y);
}

float kub_verschoben(vec2 p, int f, vec2 groesse) {
    vec2 s = roundEven(32.0 * kub_quelle(p, f)) / 32.0;
    vec2 s0 = floor(s), t = s - s0;
    float w[4];
    for (int i = 0; i < 4; ++i) {
        vec2 q = s0 + vec2(float(i & 1), float(i >> 1));
        bool innen = q.x >= 0.0 && q.y >= 0.0 && q.x < groesse.x && q.y < groesse.y;
        w[i] = innen ? kub_ellipse(q, f) : 0.0;
    }
    return mix(mix(w[0], w[1], t.x), mix(w[2], w[3], t.x), t.y);
}

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    ivec2 q = g + ivec2(d.box.xy);
    vec2 groesse = d.box.zw;
    int w = int(groesse.x), h = int(groesse.y);
    int dicke = int(d.p[0].z);
    int n = int(d.p[0].w);

    vec3 basis = roundEven(255.0 * texelFetch(klein, q, 0).rgb);
    float gesicht = gs_maske(p, d, 1.0, 0.03);
    vec3 res = basis;
    float umriss = 0.0;

    vec3 post = floor(basis / 42.0) * 42.0 + 21.0;
    float licht = (post.r + post.g + post.b) / 3.0 / 128.0;
    for (int s = 0; s < 2; ++s) {
        vec4 winkel = s == 0 ? d.p[1] : d.p[2];
        float gewicht = s == 0 ? d.p[0].x : d.p[0].y;
        if (winkel.x < 0.5 || gewicht <= 0.01) continue;
        int label = kub_label(p, winkel);
        vec3 ziel = 0.6 * post + 0.4 * licht * KUB_FARBEN[label % 4];
        res += (ziel - res) * 0.8 * gesicht * gewicht;
        bool naht = false;
        int o = -(dicke / 2);
        for (int j = 0; j < dicke && !naht; ++j)
            for (int i = 0; i < dicke && !naht; ++i) {
                ivec2 pp = g + ivec2(o + i, o + j);
                if (pp.x < 1 || pp.y < 1 || pp.x >= w || pp.y >= h) continue;
                int l = kub_label(vec2(pp), winkel);
                naht = l != kub_label(vec2(pp - ivec2(1, 0)), winkel) || l != kub_label(vec2(pp - ivec2(0, 1)), winkel);
            }
        if (naht) umriss = max(umriss, gesicht * gewicht);
    }

    vec3 weich = 255.0 * texelFetch(Bl, q, 0).rgb;
    for (int f = 0; f < n; ++f) res += (weich - res) * fa[4 * f + 1].z * kub_ellipse(p, f);

    float geklebt = 0.0;
    for (int f = 0; f < n; ++f) {
        // Far from the facet's new place nothing of it reaches the pixel or its outline.
        vec4 m = fa[4 * f + 2], mm = fa[4 * f + 3];
        float norm = sqrt(m.x * m.x + m.y * m.y + m.w * m.w + mm.x * mm.x);
        float reichweite = max(fa[4 * f].z, fa[4 * f].w) + 2.0 + norm * float(dicke) * 1.5;
        if (distance(kub_quelle(p, f), fa[4 * f].xy) > reichweite) continue;
        float wp = kub_verschoben(p, f, groesse);
        float dil = wp;
        for (int j = -dicke; j <= dicke; ++j)
            for (int i = -dicke; i <= dicke; ++i) dil = max(dil, kub_verschoben(p + vec2(i, j), f, groesse));
        float ring = clamp(dil - wp, 0.0, 1.0);
        vec3 flicken = 255.0 * gs_bilinear(klein, kub_quelle(p, f), d.box).rgb;
        res = res * (1.0 - ring) + KUB_DUNKEL * ring;
        res = res * (1.0 - wp) + flicken * wp;
        geklebt = max(geklebt, max(wp, ring));
    }
    res = res * (1.0 - 0.85 * umriss) + 0.85 * umriss * KUB_DUNKEL;
    imageStore(bild, q, vec4(res / 255.0, 1.0));
    imageStore(alpha, q, vec4(clamp(max(gesicht, geklebt), 0.0, 1.0)));
}
