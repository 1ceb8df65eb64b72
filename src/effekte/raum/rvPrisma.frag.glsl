// Prism crystal: facets that each shift the picture a little and split it
// into its colours, with bright rainbow edges.
// rvP[0] = (kind, cell size, shift, dispersion), rvP[1] = (t, follower, 0, 0);
// texture 2: the frame's cell points (rvPrismaPunkte) from cell (extra.x,
// extra.y) on, for every cell a pixel can read.
#include "rvKopf.glsl"

layout(binding = 2) uniform sampler2D rvPunkte;

vec2 rvPrismaPunktTabelle(vec2 c) {
    ivec2 i = clamp(ivec2(c - u.extra.xy), ivec2(0), textureSize(rvPunkte, 0) - 1);
    return texelFetch(rvPunkte, i, 0).xy;
}

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    float t = p1.x;
    float gb = p1.y;
    float zell = p0.y;
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    vec2 x = q / zell;
    int art = int(p0.x + 0.5);

    vec2 id;
    float kante;
    if (art == 1) {
        // Pointed hexagons.
        vec2 s = vec2(1.0, 1.7320508);
        vec2 a = x - s * floor(x / s) - 0.5 * s;
        vec2 xb = x - 0.5 * s;
        vec2 b = xb - s * floor(xb / s) - 0.5 * s;
        vec2 gv = dot(a, a) < dot(b, b) ? a : b;
        id = floor(2.0 * (x - gv) + 0.5);
        kante = 0.5 - max(dot(abs(gv), vec2(0.5, 0.8660254)), abs(gv.x));
    } else if (art == 2) {
        // Triangles on a skewed grid.
        vec2 sk = vec2(x.x - 0.5773503 * x.y, 1.1547005 * x.y);
        vec2 c = floor(sk);
        vec2 f = sk - c;
        bool oben = f.x + f.y > 1.0;
        id = 2.0 * c + (oben ? 1.0 : 0.0);
        kante = 0.8660254 * (oben ? min(min(1.0 - f.x, 1.0 - f.y), f.x + f.y - 1.0) : min(min(f.x, f.y), 1.0 - f.x - f.y));
    } else {
        // Voronoi crystal with the exact distance to the cell border.
        vec2 n = floor(x);
        vec2 f = x - n;
        vec2 mg = vec2(0.0);
        vec2 mr = vec2(0.0);
        float md = 8.0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                vec2 gg = vec2(float(i), float(j));
                vec2 r = gg + rvPrismaPunktTabelle(n + gg) - f;
                float d = dot(r, r);
                bool naeher = d < md;
                md = naeher ? d : md;
                mr = naeher ? r : mr;
                mg = naeher ? gg : mg;
            }
        md = 8.0;
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i) {
                vec2 gg = mg + vec2(float(i), float(j));
                vec2 r = gg + rvPrismaPunktTabelle(n + gg) - f;
                // dot(0.5 (mr + r), normalize(r - mr)), skipping mr itself; a
                // select, not a branch, which a software rasteriser runs masked.
                vec2 dd = r - mr;
                float l2 = dot(dd, dd);
                float kand = 0.5 * dot(mr + r, dd) * inversesqrt(max(l2, 1e-30));
                md = l2 > 1e-5 ? min(md, kand) : md;
            }
        kante = md;
        id = n + mg;
    }

    float h1 = hash21(0.731 * id + 3.1);
    float h2 = hash21(1.37 * id + 7.7);
    float h3 = hash21(0.917 * id + 11.0);
    float ang = RV_TAU * h1 + t * (0.1 + 0.18 * h2) * (h2 > 0.5 ? 1.0 : -1.0);
    vec2 neig = vec2(cos(ang), sin(ang)) * (0.35 + 0.65 * h3);
    vec2 off = neig * p0.z * zell * (1.0 + 0.4 * gb);
    float disp = p0.w * (1.0 + 0.8 * gb);

    // The gradients of q: one texel in x and y.
    vec3 c;
    c.r = rvHoleStufe(rvMipSpiegel, q + off * (1.0 - disp), 1.0, g).r;
    c.g = rvHoleStufe(rvMipSpiegel, q + off, 1.0, g).g;
    c.b = rvHoleStufe(rvMipSpiegel, q + off * (1.0 + disp), 1.0, g).b;
    c *= 1.0 + 0.14 * dot(neig, vec2(-0.6, -0.8));

    float kpx = kante * zell * g.y;
    float linie = 1.0 - saturate(kpx - 0.6);
    float glanz = exp(-0.3 * kpx) * (0.12 + 0.5 * disp);
    c += 0.6 * glanz * rvRegenbogen(h1 + 0.04 * kpx + 0.05 * t);
    c = mix(c, vec3(1.0, 0.98, 0.94), 0.6 * linie);
    farbe = vec4(saturate(c), 1.0);
}
