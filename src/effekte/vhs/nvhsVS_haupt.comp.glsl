// Fast-forward and rewind: search-mode contrast, noise bars with the row
// shifted sideways, grain, the display on top.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) uniform sampler2D osd;
layout(binding = 2, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x;
    uint t = uint(p[0].x), k = uint(p[0].y) * 64u;
    int anz = int(p[0].z);
    vec3 v = nvhs_u8(abs(nvhs_lies(ein, x, y) * 1.15 - 10.0));
    int w2 = max(1, w / 2);
    vec2 l = nvhs_lin(x, w2, w);
    uint i0 = uint(l.x), i1 = uint(min(int(l.x) + 1, w2 - 1));
    // A later bar paints over an earlier one: only the last bar holding the row counts.
    int balken = -1;
    for (int i = 0; i < anz; ++i)
        if (y >= int(p[1 + i].x) && y < int(p[1 + i].y)) balken = i;
    if (balken >= 0) {
        vec4 b = p[1 + balken];
        vec3 band = nvhs_u8(abs(nvhs_lies(ein, nvhs_mod(x - int(b.z), w), y) * 1.15 - 10.0));
        float s0 = nvhs_ganz(0, 255, i0, uint(y), t, k + 50u + uint(balken));
        float s1 = nvhs_ganz(0, 255, i1, uint(y), t, k + 50u + uint(balken));
        float sn = nvhs_u8(mix(s0, s1, l.y));
        v = nvhs_u8(band * 0.35 + sn * 0.65);
    }
    v = clamp(v + nvhs_ganz(-7, 7, uint(x), uint(y), t, k + 60u), 0.0, 255.0);
    nvhs_schreib(aus, g, nvhs_osd(v, osd, g));
}
