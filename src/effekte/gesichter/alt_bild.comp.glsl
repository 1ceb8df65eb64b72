// The aged or rejuvenated face in 8-bit Lab, with the X-ray skull during a
// flash; opacity from the face mask, the hair and the flash.
#include "gs_gemeinsam.glsl"
#include "alt_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D A;
layout(binding = 1) uniform sampler2D Lb;
layout(binding = 2) uniform sampler2D Wb;
layout(binding = 3) uniform sampler2D pegel;
layout(binding = 4, rgba32f) uniform writeonly image2D bild;
layout(binding = 5, rgba16f) uniform writeonly image2D alpha;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };

vec3 alt_bilateral(ivec2 p) {
    ivec2 o = ivec2(d.box.xy), n = ivec2(d.box.zw);
    vec3 c0 = roundEven(255.0 * texelFetch(A, o + p, 0).rgb);
    vec3 summe = vec3(0.0);
    float gewichte = 0.0;
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i) {
            if (i * i + j * j > 9) continue;
            ivec2 r = ivec2(gs_r101(p.x + i, n.x), gs_r101(p.y + j, n.y));
            vec3 c = roundEven(255.0 * texelFetch(A, o + r, 0).rgb);
            vec3 dd = abs(c - c0);
            float dc = dd.r + dd.g + dd.b;
            float w = exp(-0.5 * float(i * i + j * j) / 49.0 - 0.5 * dc * dc / (35.0 * 35.0));
            summe += c * w;
            gewichte += w;
        }
    return roundEven(summe / gewichte);
}

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    ivec2 o = ivec2(d.box.xy);
    ivec2 q = g + o;
    float a = d.p[0].x, f = d.p[0].y;
    int k = int(d.p[0].z), h = int(d.box.w);
    float gesicht = gs_maske(p, d, 0.97, 0.1);
    vec2 uv = gs_uv(p, d);
    vec3 lab = gs_lab(roundEven(255.0 * texelFetch(A, q, 0).rgb));
    float L = lab.x;
    vec2 ab = lab.yz;

    // Every change below is weighted by the face mask, the hair or a wrinkle;
    // where that weight is 0 it is left out (adding 0, multiplying by 1).
    float haar = a > 0.0 ? alt_haar(uv) : 0.0;
    if (a > 0.0) {
        if (gesicht > 0.0) {
            L += 1.2 * a * gesicht * (L - 255.0 * texelFetch(Lb, q, 0).r);
            L *= 1.0 - 0.06 * a * gesicht;
            ab = 128.0 + (ab - 128.0) * (1.0 - 0.3 * a * gesicht);
            ab.y += 5.0 * a * gesicht;
        }
        float wr = texelFetch(Wb, q, 0).r * gesicht;
        int ys = (g.y + k) % h;
        float falte = texelFetch(Wb, ivec2(q.x, o.y + ys), 0).r;
        float schub = falte != 0.0 ? falte * gs_maske(vec2(p.x, float(ys)), d, 0.97, 0.1) : 0.0;
        L *= 1.0 - 0.48 * clamp(1.3 * wr, 0.0, 1.0);
        L += 22.0 * clamp(schub - wr, 0.0, 1.0);
        float fleckAnteil = gesicht * clamp((a - 0.3) / 0.7, 0.0, 1.0);
        if (fleckAnteil > 0.0) {
            float flecken = 0.0;
            for (int i = 0; i < 16; ++i) {
                vec4 fl = ALT_FLECKEN[i];
                vec2 e = uv - fl.xy;
                flecken += fl.w * exp(-dot(e, e) / (2.0 * fl.z * fl.z));
            }
            flecken = clamp(flecken, 0.0, 1.0) * fleckAnteil;
            L -= 22.0 * flecken;
            ab.y += 12.0 * flecken;
            ab.x += 4.0 * flecken;
        }
        float haare = haar * (1.0 - gesicht);
        if (haare > 0.0) {
            float dunkel = clamp((120.0 - L) / 60.0, 0.0, 1.0);
            float grau = haare * dunkel * clamp((a - 0.2) / 0.8, 0.0, 1.0);
            L += (175.0 + 0.3 * (L - 60.0) - L) * grau;
            ab += (128.0 - ab) * grau;
        }
    } else if (a < 0.0 && gesicht > 0.0) {
        float y = -a;
        vec3 glatt = gs_lab(alt_bilateral(g));
        vec3 cur = vec3(L, ab);
        cur += (glatt - cur) * 0.85 * y * gesicht;
        L = cur.x;
        ab = cur.yz;
        L += 8.0 * y * gesicht;
        float wangen = 0.0;
        for (int i = 0; i < 2; ++i) {
            float s = i == 0 ? -1.0 : 1.0;
            wangen += exp(-(alt_quadrat((uv.x - 0.22 * s) / 0.09) + alt_quadrat((uv.y - 0.12) / 0.07)));
        }
        ab.x += 10.0 * y * wangen * gesicht;
    }
    vec3 res = gs_rgb(floor(clamp(vec3(L, ab), 0.0, 255.0)));
    float deckung = max(gs_maske(p, d, 1.0, 0.08), haar);
    if (f > 0.0) {
        vec2 halb = d.p[2].zw;
        vec2 src = (p + 0.5) * halb / d.box.zw - 0.5;
        float stufe = gs_bilinearKlemm(pegel, src, vec4(0.0, 0.0, halb)).r;
        vec3 schaedel = stufe * vec3(205.0, 228.0, 255.0) + vec3(4.0, 8.0, 22.0);
        float decke = f * gs_maske(p, d, 1.08, 0.06);
        res += (schaedel - res) * decke;
        deckung = max(deckung, decke);
    }
    imageStore(bild, q, vec4(res / 255.0, 1.0));
    imageStore(alpha, q, vec4(deckung));
}
