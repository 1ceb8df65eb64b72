// Piecewise-affine mesh warp: every crop pixel takes the source position of
// the last triangle (in list order) that holds it, target corners rounded,
// read bilinearly inside the source region u.extra. Uncovered pixels read
// (-1, -1). Each group first gathers the triangles near its 16 x 16 tile.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba16f) uniform writeonly image2D nach;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
// Header (count, 0, 0, 0), then 12 floats per triangle: three corners, then A...F.
layout(std430, binding = 2) readonly buffer Dreiecke { float dr[]; };

const int GRENZE = 1024;
shared int anzahl;
shared int liste[GRENZE];

void main() {
    uint li = gl_LocalInvocationIndex;
    if (li == 0u) anzahl = 0;
    barrier();
    int n = int(dr[0]);
    vec2 k0 = vec2(gl_WorkGroupID.xy * 16u), k1 = k0 + 15.0;
    for (int i = int(li); i < n; i += 256) {
        int o = 4 + 12 * i;
        vec2 c0 = vec2(dr[o], dr[o + 1]), c1 = vec2(dr[o + 2], dr[o + 3]), c2 = vec2(dr[o + 4], dr[o + 5]);
        vec2 lo = min(c0, min(c1, c2)), hi = max(c0, max(c1, c2));
        if (hi.x >= k0.x && hi.y >= k0.y && lo.x <= k1.x && lo.y <= k1.y) {
            int s = atomicAdd(anzahl, 1);
            if (s < GRENZE) liste[s] = i;
        }
    }
    barrier();

    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    bool alle = anzahl > GRENZE;
    int m = alle ? n : anzahl;
    // The gathered list has no order: the containing triangle of the highest index wins.
    int bester = -1;
    for (int j = 0; j < m; ++j) {
        int i = alle ? j : liste[j];
        if (i <= bester) continue;
        int o = 4 + 12 * i;
        vec2 c0 = vec2(dr[o], dr[o + 1]), c1 = vec2(dr[o + 2], dr[o + 3]), c2 = vec2(dr[o + 4], dr[o + 5]);
        vec2 lo = min(c0, min(c1, c2)), hi = max(c0, max(c1, c2));
        if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) continue;
        float e0 = gs_kreuz(c1 - c0, p - c0), e1 = gs_kreuz(c2 - c1, p - c1), e2 = gs_kreuz(c0 - c2, p - c2);
        if ((e0 >= 0.0 && e1 >= 0.0 && e2 >= 0.0) || (e0 <= 0.0 && e1 <= 0.0 && e2 <= 0.0)) bester = i;
    }
    vec2 q = vec2(-1.0);
    if (bester >= 0) {
        int o = 4 + 12 * bester;
        q = vec2(dr[o + 6] * p.x + dr[o + 7] * p.y + dr[o + 8], dr[o + 9] * p.x + dr[o + 10] * p.y + dr[o + 11]);
    }
    vec3 c = gs_bilinear(quelle, q, u.extra).rgb;
    imageStore(nach, g + ivec2(d.box.xy), vec4(roundEven(255.0 * c) / 255.0, 1.0));
}
