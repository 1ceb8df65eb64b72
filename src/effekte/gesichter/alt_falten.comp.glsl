// The wrinkle map: the strength of the last line (in buffer order) that
// covers the pixel, drawn with the buffer's thickness. Each group first
// gathers the segments near its 16 x 16 tile.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D W;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
// (lines, thickness, 0, 0); per line (first corner record, corners, strength, 0); corners (x, y, 0, 0).
layout(std430, binding = 2) readonly buffer Falten { vec4 f[]; };

const int GRENZE = 2048;
shared int anzahl;
shared int liste[GRENZE];  // line index * 65536 + first corner of the segment

void main() {
    uint li = gl_LocalInvocationIndex;
    if (li == 0u) anzahl = 0;
    barrier();
    int n = int(f[0].x);
    float dicke = f[0].y;
    vec2 k0 = vec2(gl_WorkGroupID.xy * 16u) - dicke - 1.0, k1 = vec2(gl_WorkGroupID.xy * 16u) + 15.0 + dicke + 1.0;
    // Segments are numbered over all lines; thread t looks at segments t, t + 256, ...
    int gesamt = 0;
    for (int i = 0; i < n; ++i) gesamt += max(int(f[1 + i].y) - 1, 0);
    int linie = 0, vorher = 0;
    for (int s = int(li); s < gesamt; s += 256) {
        for (; linie < n; ++linie) {
            int m = max(int(f[1 + linie].y) - 1, 0);
            if (s < vorher + m) break;
            vorher += m;
        }
        int j = int(f[1 + linie].x) + (s - vorher);
        vec2 a = f[j].xy, b = f[j + 1].xy;
        vec2 lo = min(a, b), hi = max(a, b);
        if (hi.x >= k0.x && hi.y >= k0.y && lo.x <= k1.x && lo.y <= k1.y) {
            int z = atomicAdd(anzahl, 1);
            if (z < GRENZE) liste[z] = linie * 65536 + j;
        }
    }
    barrier();

    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    int letzte = -1;
    if (anzahl > GRENZE) {
        for (int i = 0; i < n; ++i) {
            int erste = int(f[1 + i].x), m = int(f[1 + i].y);
            for (int j = 0; j + 1 < m; ++j)
                if (gs_dickeLinie(p, f[erste + j].xy, f[erste + j + 1].xy, dicke)) letzte = i;
        }
    } else {
        for (int z = 0; z < anzahl; ++z) {
            int e = liste[z];
            int i = e / 65536, j = e % 65536;
            if (i > letzte && gs_dickeLinie(p, f[j].xy, f[j + 1].xy, dicke)) letzte = i;
        }
    }
    float wert = letzte >= 0 ? f[1 + letzte].z : 0.0;
    imageStore(W, g + ivec2(d.box.xy), vec4(wert));
}
