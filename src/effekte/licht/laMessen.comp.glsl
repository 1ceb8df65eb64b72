// The scene measurement in one group of 256 threads: brightest spot, light
// centroid and share, mean colour, mean brightness value and its spread,
// light colour. w[0] = (smoothing, first frame, threshold, step). The
// reduction keeps the lower slot on ties, so the result is deterministic.
#include "laHilfen.glsl"
layout(local_size_x = 256) in;
layout(binding = 0) uniform sampler2D quelle;

shared vec3 sBest[256];   // value, u, v
shared vec4 sG[256];      // sum g, sum g*u, sum g*v, count
shared vec4 sL[256];      // sum l, sum a, sum a^2, -
shared vec3 sRgb[256];    // sum rgb
shared vec3 sGRgb[256];   // sum g*rgb

void main() {
    uint t = gl_LocalInvocationID.x;
    ivec2 n = textureSize(quelle, 0);
    int schritt = max(int(w[0].w), 1);
    float schwelle = w[0].z;
    int ws = (n.x + schritt - 1) / schritt;
    int hs = (n.y + schritt - 1) / schritt;
    int anzahl = ws * hs;

    vec3 best = vec3(-1.0, 0.5, 0.5);
    vec4 g4 = vec4(0.0);
    vec4 l4 = vec4(0.0);
    vec3 rgb = vec3(0.0);
    vec3 grgb = vec3(0.0);
    for (int i = int(t); i < anzahl; i += 256) {
        ivec2 p = ivec2(i % ws, i / ws) * schritt;
        vec2 uvp = (vec2(p) + 0.5) / vec2(n);
        vec4 v = texelFetch(quelle, p, 0);
        float l = laLum(v.rgb);
        if (v.a > best.x) best = vec3(v.a, uvp);
        float d = max(l - schwelle, 0.0);
        float g = d * d;
        g4 += vec4(g, g * uvp, 1.0);
        l4 += vec4(l, v.a, v.a * v.a, 0.0);
        rgb += v.rgb;
        grgb += g * v.rgb;
    }
    sBest[t] = best;
    sG[t] = g4;
    sL[t] = l4;
    sRgb[t] = rgb;
    sGRgb[t] = grgb;
    barrier();
    for (uint s = 128u; s > 0u; s >>= 1u) {
        if (t < s) {
            if (sBest[t + s].x > sBest[t].x) sBest[t] = sBest[t + s];
            sG[t] += sG[t + s];
            sL[t] += sL[t + s];
            sRgb[t] += sRgb[t + s];
            sGRgb[t] += sGRgb[t + s];
        }
        barrier();
    }
    if (t == 0u) {
        bool erstes = w[0].y > 0.5;
        vec4 G = sG[0];
        vec4 L = sL[0];
        float N = max(G.w, 1.0);
        float gs = G.x;
        vec4 neu[5];
        neu[0] = vec4(sBest[0].y, sBest[0].z, max(sBest[0].x, 0.0), 0.0);
        vec2 schwer = gs > 1e-6 ? G.yz / gs : (erstes ? vec2(0.5, 0.3) : z[1].xy);
        neu[1] = vec4(schwer, gs / N, 0.0);
        neu[2] = vec4(sRgb[0] / N, L.x / N);
        float ma = L.y / N;
        neu[3] = vec4(ma, sqrt(max(L.z / N - ma * ma, 0.0)), 0.0, 0.0);
        vec3 licht = gs > 1e-6 ? sGRgb[0] / gs : (erstes ? vec3(1.0) : z[4].rgb);
        neu[4] = vec4(licht, 0.0);
        float k = clamp(w[0].x, 0.0, 1.0);
        for (int i = 0; i < 5; ++i) z[i] = erstes ? neu[i] : mix(z[i], neu[i], k);
    }
}
