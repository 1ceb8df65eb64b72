// Tracking tear: two bands of shifted lines with bright first lines, a
// noise line, every third line at 85 percent.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x, h = n.y;
    int top = int(p[0].x), bh = int(p[0].y), a1 = int(p[0].z), a2 = int(p[0].w);
    int riss = int(p[1].x), dicke = int(p[1].y);
    uint k = uint(p[1].w) * 64u;
    vec3 v = nvhs_lies(ein, x, y);
    int b0 = max(0, top), b1 = min(h, top + bh);
    int c0 = max(0, top + bh), c1 = min(h, top + 2 * bh);
    if (b1 > b0 && y >= b0 && y < b1) v = y == b0 ? vec3(235.0) : nvhs_lies(ein, nvhs_mod(x - a1, w), y);
    if (c1 > c0 && y >= c0 && y < c1) v = y == c0 ? vec3(235.0) : nvhs_lies(ein, nvhs_mod(x - a2, w), y);
    if (riss >= 0 && y >= riss && y < min(h, riss + dicke)) v = vec3(nvhs_ganz(15, 239, uint(x), uint(y), uint(p[1].z), k + 10u));
    if (y % 3 == 0) v = nvhs_idiv(v * 85.0, 100.0);
    nvhs_schreib(aus, g, v);
}
