// The wire frame: one-pixel edges of the mesh triangles (red), their fill
// during the burst (green), circles of 1.5 px at the mesh points otherwise.
// Each group first gathers the triangles and circles near its 16 x 16 tile;
// wire and fill do not depend on the order of the triangles.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D W;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
// Header (triangles, burst, fill, circles), 8 floats per triangle, 4 per circle.
layout(std430, binding = 2) readonly buffer Draht { float dr[]; };

const int GRENZE = 1024;
shared int anzahlD;
shared int anzahlK;
shared int dreiecke[GRENZE];
shared int kreise[GRENZE];

vec2 ecke(int i, int k) { return vec2(dr[4 + 8 * i + 2 * k], dr[5 + 8 * i + 2 * k]); }

void main() {
    uint li = gl_LocalInvocationIndex;
    if (li == 0u) {
        anzahlD = 0;
        anzahlK = 0;
    }
    barrier();
    int n = int(dr[0]);
    bool burst = dr[1] > 0.5;
    int m = burst ? 0 : int(dr[3]);
    vec2 k0 = vec2(gl_WorkGroupID.xy * 16u), k1 = k0 + 15.0;
    for (int i = int(li); i < n; i += 256) {
        vec2 a = ecke(i, 0), b = ecke(i, 1), c = ecke(i, 2);
        vec2 lo = min(a, min(b, c)) - 1.0, hi = max(a, max(b, c)) + 1.0;
        if (hi.x >= k0.x && hi.y >= k0.y && lo.x <= k1.x && lo.y <= k1.y) {
            int s = atomicAdd(anzahlD, 1);
            if (s < GRENZE) dreiecke[s] = i;
        }
    }
    for (int i = int(li); i < m; i += 256) {
        vec2 q = vec2(dr[4 + 8 * n + 4 * i], dr[5 + 8 * n + 4 * i]);
        if (distance(q, clamp(q, k0, k1)) <= 1.5) {
            int s = atomicAdd(anzahlK, 1);
            if (s < GRENZE) kreise[s] = i;
        }
    }
    barrier();

    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    bool alleD = anzahlD > GRENZE, alleK = anzahlK > GRENZE;
    int nd = alleD ? n : anzahlD, nk = alleK ? m : anzahlK;
    bool draht = false, fuellung = false;
    for (int j = 0; j < nd; ++j) {
        int i = alleD ? j : dreiecke[j];
        vec2 a = ecke(i, 0), b = ecke(i, 1), c = ecke(i, 2);
        vec2 lo = min(a, min(b, c)) - 1.0, hi = max(a, max(b, c)) + 1.0;
        if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) continue;
        if (!draht && (gs_linie(p, a, b) || gs_linie(p, b, c) || gs_linie(p, c, a))) draht = true;
        if (burst && !fuellung) {
            float e0 = gs_kreuz(b - a, p - a), e1 = gs_kreuz(c - b, p - b), e2 = gs_kreuz(a - c, p - c);
            fuellung = (e0 >= 0.0 && e1 >= 0.0 && e2 >= 0.0) || (e0 <= 0.0 && e1 <= 0.0 && e2 <= 0.0);
        }
        if (draht && (fuellung || !burst)) break;
    }
    for (int j = 0; j < nk && !draht; ++j) {
        int i = alleK ? j : kreise[j];
        draht = distance(p, vec2(dr[4 + 8 * n + 4 * i], dr[5 + 8 * n + 4 * i])) <= 1.5;
    }
    imageStore(W, g + ivec2(d.box.xy), vec4(draht ? 1.0 : 0.0, fuellung ? dr[2] : 0.0, 0.0, 1.0));
}
