// Mouldy tape: chosen rows shift right, desaturated and lifted, mould
// towards white, grain.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) uniform sampler2D maske;
layout(binding = 2, rgba8) uniform writeonly image2D aus;
layout(std140, binding = 1) uniform Satz { vec4 p[2]; };  // a uniform block: one load for all pixels
layout(std430, binding = 2) readonly buffer Zeilen { int zeilen[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x;
    uint t = uint(p[0].w), k = uint(p[1].x) * 64u;
    int xs = x;
    int anz = clamp(zeilen[0], 0, 5);
    for (int i = 0; i < anz; ++i)
        if (zeilen[1 + i] == y) xs = nvhs_mod(x - max(1, w / 50), w);
    vec3 c = nvhs_lies(ein, xs, y);
    float m = texelFetch(maske, ivec2(xs, y), 0).r;
    float gr = (c.r + c.g + c.b) / 3.0;
    vec3 v = (0.75 * c + 0.25 * gr) * 0.92 + 12.0;
    v = v * (1.0 - 0.85 * m) + 215.0 * m;
    v = floor(clamp(v, 0.0, 255.0));
    v = clamp(v + nvhs_ganz(-7, 7, uint(x), uint(y), t, k + 90u), 0.0, 255.0);
    nvhs_schreib(aus, g, v);
}
