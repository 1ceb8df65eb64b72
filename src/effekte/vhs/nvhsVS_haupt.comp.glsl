// Fast-forward and rewind: search-mode contrast, noise bars with the row
// shifted sideways, grain, the display on top. Each invocation makes
// NVHSVS_LAUF neighbouring pixels of a row: the row's bar is found once and
// the bar's noise (at half the width) drawn once per sample the run touches.
#include "nvhsKopf.glsl"
#include "nvhs_wahl.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) uniform sampler2D osd;
layout(binding = 2, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

const int NVHSVS_LAUF = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    int y = g.y, w = n.x;
    if (!imGitter(g) || y >= n.y) return;
    uint t = uint(p[0].x), k = uint(p[0].y) * 64u;
    int anz = int(p[0].z);
    int x0 = g.x * NVHSVS_LAUF;
    // A later bar paints over an earlier one: only the last bar holding the row counts.
    int balken = -1;
    for (int i = 0; i < anz; ++i)
        if (y >= int(p[1 + i].x) && y < int(p[1 + i].y)) balken = i;
    vec4 b = p[1 + max(balken, 0)];
    // The noise samples advance at most half a sample per pixel: six cover a run.
    int w2 = max(1, w / 2);
    uint s0 = uint(nvhs_lin(x0, w2, w).x);
    float rausch[6];
    for (int j = 0; j < 6; ++j) rausch[j] = nvhs_ganz(0, 255, s0 + uint(j), uint(y), t, k + 50u + uint(max(balken, 0)));
    for (int i = 0; i < NVHSVS_LAUF; ++i) {
        int x = x0 + i;
        if (x >= w) break;
        vec3 v = nvhs_u8(abs(nvhs_lies(ein, x, y) * 1.15 - 10.0));
        if (balken >= 0) {
            vec2 l = nvhs_lin(x, w2, w);
            int i0 = int(l.x), i1 = min(int(l.x) + 1, w2 - 1);
            vec3 band = nvhs_u8(abs(nvhs_lies(ein, nvhs_mod(x - int(b.z), w), y) * 1.15 - 10.0));
            float sn = nvhs_u8(mix(nvhs_wahl(rausch, i0 - int(s0)), nvhs_wahl(rausch, i1 - int(s0)), l.y));
            v = nvhs_u8(band * 0.35 + sn * 0.65);
        }
        v = clamp(v + nvhs_ganz(-7, 7, uint(x), uint(y), t, k + 60u), 0.0, 255.0);
        ivec2 q = ivec2(x, y);
        nvhs_schreib(aus, q, nvhs_osd(v, osd, q));
    }
}
